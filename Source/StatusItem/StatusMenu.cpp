#include "StatusItem/StatusMenu.h"

#include "XCAF/XErrorHandler.h"

namespace
{
bool gReceived = false;
} // namespace

void StatusMenu::ReceivedClipboard()
{
    if (!gReceived)
        QVLog("always", "The status menu is not available on this system: received clipboards are not shown");
    gReceived = true;
}

bool StatusMenu::HasReceivedClipboard()
{
    return gReceived;
}
