#include "Defines/QVUserNotifications.h"

#include <array>

#include "Defines/QVPreferences.h"
#include "Platform/DesktopNotifications.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QVUserNotifications::Presenter& PresenterHook()
{
    static QVUserNotifications::Presenter presenter;
    return presenter;
}

// Kinds 0 to 5 posted in this process; anything outside counts as Information.
std::array<bool, 6>& PostedKinds()
{
    static std::array<bool, 6> posted{};
    return posted;
}

QVUserNotificationKind KnownKind(QVUserNotificationKind kind)
{
    return kind >= kQVUserNotificationMacroExecution && kind <= kQVUserNotificationWarning
               ? kind
               : kQVUserNotificationInformation;
}

void Deliver(QVUserNotificationKind kind, const QString& title, const QString& text)
{
    if (const QVUserNotifications::Presenter& presenter = PresenterHook())
    {
        presenter(kind, title, text);
        return;
    }
    Platform::DesktopNotifications::Notify({title, text});
}
} // namespace

QString QVUserNotifications::KindName(QVUserNotificationKind kind)
{
    switch (KnownKind(kind))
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

bool QVUserNotifications::KindDefault(QVUserNotificationKind kind)
{
    return KnownKind(kind) >= kQVUserNotificationMacroCancelled;
}

void QVUserNotifications::SetPresenterHook(Presenter presenter)
{
    PresenterHook() = std::move(presenter);
}

void QVUserNotifications::ResetFirstPostsForTesting()
{
    PostedKinds().fill(false);
}

void QVUserNotifications::Post(QVUserNotificationKind kind, const QString& text)
{
    const QString name = KindName(kind);
    // Other processes' tests read these lines.
    QVLog("UserNotifications", "%@: %@", name, text);
    QVPreferences::PreferenceID id;
    QVPreferences::GetNotificationPreferenceID(&id, name);
    const bool fallback = KindDefault(kind);
    bool on = fallback;
    bool& posted = PostedKinds()[size_t(KnownKind(kind))];
    if (!posted)
    {
        posted = true;
        if (!QVPreferences::Exists(id))
            QVPreferences::SetBoolean(id, fallback);
        else
            on = QVPreferences::GetBoolean(id, fallback);
    }
    else
        on = QVPreferences::GetBoolean(id, fallback);
    if (on)
        Deliver(kind, qvr::localized(name), qvr::localized(text));
}

void QVUserNotifications::Notify(const QString& title, const QString& text)
{
    Deliver(kQVUserNotificationInformation, qvr::localized(title), qvr::localized(text));
}
