// The engine's notifications to the user by kind (macro executions, cancellations, failed
// actions, received clipboards, warnings, information), each kind switched by a boolean engine
// preference, "Notification-" and the kind's name without spaces. Notifications are shown by the
// desktop's notification service; a presenter hook, when bound, takes them instead (tests).
// Main thread.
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

    // Shown when the kind's preference is on. The first post of a kind in the process writes the
    // kind's default when the preference does not exist yet: on for Macro Cancelled, Action
    // Failed, Received Clipboard and Warning, off for the rest. Every post is logged under
    // "UserNotifications" as "<kind>: <text>", shown or not.
    static void Post(QVUserNotificationKind kind, const QString& text);
    // One notification, always shown: the localized title and text (a text that is no
    // localization key shows as it is).
    static void Notify(const QString& title, const QString& text);
    // "Macro Execution", "Macro Cancelled", "Action Failed", "Received Clipboard", "Warning",
    // else "Information".
    static QString KindName(QVUserNotificationKind kind);
    // Whether the kind is on when its preference does not exist.
    static bool KindDefault(QVUserNotificationKind kind);
    // Whoever shows notifications instead of the desktop (tests). Unbound: the desktop.
    static void SetPresenterHook(Presenter presenter);
    // Forgets which kinds were posted, as in a new process (tests).
    static void ResetFirstPostsForTesting();
};
