// Stand-in: desktop notifications come with the notification actions; until then a posted
// notification is only logged, with a note that it could not be shown.
#pragma once

#include <QString>

class QVUserNotifications
{
public:
    enum Kind : int
    {
        kInformation = 0,
        kMacroExecution = 1,
        kMacroCancelled = 2,
        kActionFailed = 3,
        kReceivedClipboard = 4,
        kWarning = 5,
    };

    // The title of a kind; any other value is "Information".
    static QString KindName(int kind);
    static void Post(int kind, const QString& text);
};
