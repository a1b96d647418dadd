// The engine's status menu: the one interface the rest of the engine has to its status item.
// Everything runs on the main thread.
#pragma once

#include "Platform/QVResult.h"

class StatusItemController;
struct StatusMenuCommands;

class StatusMenu
{
public:
    // Shows the status item (once; a second call does nothing).
    static void Start();
    // Removes it.
    static void Stop();
    static bool IsStarted();
    // The executor started running something: the icon turns.
    static void StartExecuting();
    // Nothing executes any more: the icon comes to rest at its next tick.
    static void StopExecuting();
    // Clipboards arrived from another computer: the icon flashes an envelope.
    static void ReceivedClipboard();
    // Whether clipboards were received since the process started.
    static bool HasReceivedClipboard();
    // The icon set changed: its frames are read again.
    static void IconSetChanged();
    // Opens the menu at the pointer; fails while there is no status item.
    static QVResult<void> ShowMenu();
    static QVResult<void> Open() { return ShowMenu(); }
    // The list of running macros changed.
    static void UpdateCancelMenu();
    static void SetCommands(StatusMenuCommands commands);
    // For tests; null while stopped.
    static StatusItemController* Controller();
};
