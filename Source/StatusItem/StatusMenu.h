// Stand-in: the engine's status menu. There is no status-menu icon yet, so the received-clipboard
// state is only kept here (and said once in the log) until the status menu can show it.
#pragma once

#include "Platform/QVResult.h"

class StatusMenu
{
public:
    // Clipboards arrived from another computer: the icon shows that it received some.
    static void ReceivedClipboard();
    // Whether clipboards were received since the process started.
    static bool HasReceivedClipboard();
    // Opens the menu under the status item; there is none yet, so it fails (logged once).
    static QVResult<void> Open();
};
