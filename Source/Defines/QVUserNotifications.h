// Stand-in: the user notifications of the notifications subsystem. Nothing here can show a
// notification yet: a post goes to the presenter hook when one is bound, and otherwise is only
// logged (category "UserNotifications") as "<kind>: <text>".
#pragma once

#include <functional>

#include <QString>

enum QVUserNotificationKind : int32_t
{
    kQVUserNotificationInformation = 0,
    kQVUserNotificationMacroExecution = 1,
    kQVUserNotificationMacroCancelled = 2,
    kQVUserNotificationActionFailed = 3,
    kQVUserNotificationReceivedClipboard = 4,
    kQVUserNotificationWarning = 5,
};

class QVUserNotifications
{
public:
    using Presenter = std::function<void(QVUserNotificationKind kind, const QString& title, const QString& text)>;

    static void Post(QVUserNotificationKind kind, const QString& text);
    // A notification with a title of the caller's (an action's result, shown briefly).
    static void Notify(const QString& title, const QString& text);
    // "Macro Execution", "Macro Cancelled", "Action Failed", "Received Clipboard", "Warning",
    // else "Information".
    static QString KindName(QVUserNotificationKind kind);
    // Whoever can show notifications. Unbound: posts are logged as not shown.
    static void SetPresenterHook(Presenter presenter);
};
