// Stand-in: one-shot deactivation without the system-wide key watcher (no input monitoring on
// this system yet), so a key press does not end a one-shot activation; the notifications do.
// While a receiver is registered, every receiver is called (and removed) when
// QV_LoadMacroFiles, QV_AdjustedMacrosForApp or QV_DuplicatePaletteDisplayed arrives, and only
// the receiver whose group QV_MacroWillExecute names under "GroupUID". Main thread.
#pragma once

#include <QString>

class MacroDeactivatorReceiver
{
public:
    virtual ~MacroDeactivatorReceiver();
    virtual void HandleMacroDeactivator() = 0;
    // The UID of the group whose macro executing ends this receiver's activation.
    virtual QString MacroDeactivatorGroupUID() const = 0;
};

class MacroDeactivator
{
public:
    static void Listen(MacroDeactivatorReceiver* receiver);
    static void Unlisten(MacroDeactivatorReceiver* receiver);
    static bool IsListening(const MacroDeactivatorReceiver* receiver);
};
