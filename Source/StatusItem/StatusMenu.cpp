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

QVResult<void> StatusMenu::Open()
{
    static bool logged = false;
    const QString message = QStringLiteral("The status menu is not available on this system");
    if (!logged)
        QVLog("always", "%@", message);
    logged = true;
    return QVFailure(message);
}
