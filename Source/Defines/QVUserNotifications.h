// Stand-in: the user notifications of the notifications subsystem. There is no notification
// display yet: a post is written to the log under the category "UserNotifications" only.
#pragma once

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
    static void Post(QVUserNotificationKind kind, const QString& text);
    // "Macro Execution", "Macro Cancelled", "Action Failed", "Received Clipboard", "Warning",
    // else "Information".
    static QString KindName(QVUserNotificationKind kind);
};
