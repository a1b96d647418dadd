// Things active for one use only (a macro group activated for one action, the trigger-by-name
// window, the duplicate macro palette) register here and are told to deactivate as soon as the
// user does something else: any key pressed anywhere (the global input stream, through the event
// monitor target), a macro about to run, a palette shown, a change of the macros available for
// the front application, or a reload of the macro file. A macro about to run ends only the
// one-use activation of its own group.
//
// Receivers are either MacroDeactivatorReceiver objects (not owned; a macro group) or objects
// held weakly (window controllers), which are swept once they have gone. The listener exists
// exactly while there are entries. Main thread.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class MacroDeactivatorReceiver
{
public:
    virtual ~MacroDeactivatorReceiver();
    virtual void HandleMacroDeactivator() = 0;
    // The UID of the group whose macro executing ends this receiver's activation; empty for
    // none.
    virtual QString MacroDeactivatorGroupUID() const = 0;
};

// A window controller that is active for one use; held weakly.
class MacroDeactivatorProtocol
{
public:
    virtual ~MacroDeactivatorProtocol() = default;
    virtual void handleMacroDeactivator() = 0;
};

class MacroDeactivator
{
public:
    static void Listen(MacroDeactivatorReceiver* receiver);
    static void Listen(const std::shared_ptr<MacroDeactivatorProtocol>& object);
    // Removes every entry of the receiver (and every entry whose object has gone).
    static void Unlisten(MacroDeactivatorReceiver* receiver);
    static void Unlisten(const MacroDeactivatorProtocol* object);
    static bool IsListening(const MacroDeactivatorReceiver* receiver);

    // Whether one of the engine's own windows has the keyboard. The global input stream also
    // sees keys typed there, which are not the user doing something else: while it answers
    // true, keys deactivate nothing. By default no window of ours ever has the keyboard.
    static void SetOwnKeyWindowHook(std::function<bool()> hook);

    // Diagnostics and tests: entries kept, and whether the listener exists.
    static size_t EntryCountForTesting();
    static bool HasListenerForTesting();
};
