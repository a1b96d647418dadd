#include "Defines/QVUserNotifications.h"

#include "XCAF/XErrorHandler.h"

QString QVUserNotifications::KindName(QVUserNotificationKind kind)
{
    switch (kind)
    {
    case kQVUserNotificationMacroExecution:
        return QStringLiteral("Macro Execution");
    case kQVUserNotificationMacroCancelled:
        return QStringLiteral("Macro Cancelled");
    case kQVUserNotificationActionFailed:
        return QStringLiteral("Action Failed");
    case kQVUserNotificationReceivedClipboard:
        return QStringLiteral("Received Clipboard");
    case kQVUserNotificationWarning:
        return QStringLiteral("Warning");
    default:
        return QStringLiteral("Information");
    }
}

void QVUserNotifications::Post(QVUserNotificationKind kind, const QString& text)
{
    QVLog("UserNotifications", "%@: %@", KindName(kind), text);
}
