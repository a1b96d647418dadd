#include "MFramework/QVUserNotifications.h"

#include "XCAF/XErrorHandler.h"

QString QVUserNotifications::KindName(int kind)
{
    switch (kind)
    {
    case kMacroExecution:
        return QStringLiteral("Macro Execution");
    case kMacroCancelled:
        return QStringLiteral("Macro Cancelled");
    case kActionFailed:
        return QStringLiteral("Action Failed");
    case kReceivedClipboard:
        return QStringLiteral("Received Clipboard");
    case kWarning:
        return QStringLiteral("Warning");
    default:
        return QStringLiteral("Information");
    }
}

void QVUserNotifications::Post(int kind, const QString& text)
{
    QVLog("UserNotifications", "Notification “%@” not shown (user notifications are not available on this system): %@",
          KindName(kind), text);
}
