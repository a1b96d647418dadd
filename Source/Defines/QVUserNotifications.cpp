#include "Defines/QVUserNotifications.h"

#include "XCAF/XErrorHandler.h"

namespace
{
QVUserNotifications::Presenter& PresenterHook()
{
    static QVUserNotifications::Presenter presenter;
    return presenter;
}
} // namespace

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

void QVUserNotifications::SetPresenterHook(Presenter presenter)
{
    PresenterHook() = std::move(presenter);
}

void QVUserNotifications::Post(QVUserNotificationKind kind, const QString& text)
{
    if (const Presenter& presenter = PresenterHook())
    {
        presenter(kind, KindName(kind), text);
        return;
    }
    // Nothing can show it: the log keeps it (other processes' tests read these lines).
    QVLog("UserNotifications", "%@: %@", KindName(kind), text);
}

void QVUserNotifications::Notify(const QString& title, const QString& text)
{
    if (const Presenter& presenter = PresenterHook())
    {
        presenter(kQVUserNotificationInformation, title, text);
        return;
    }
    QVLog("UserNotifications", "%@: %@", title, text);
}
