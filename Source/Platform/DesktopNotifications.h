// Notifications shown by the desktop's notification service (org.freedesktop.Notifications on the
// session bus). One client for the whole process: every notification is sent without waiting for
// the server, whose answer (the notification's id) is only logged under "UserNotifications".
//
// Nothing here asks for actions or replaces an earlier notification, so the server's
// NotificationClosed and ActionInvoked signals are not observed. The server's capabilities are
// read once per owner of the service name (asked without waiting; notifications made meanwhile
// wait for the answer) and forgotten when the name changes owner: a server that reads markup in
// the body ("body-markup") gets the body escaped, so text is never read as markup.
//
// Without a session bus or a server, the process logs once (category "always") "Desktop
// notifications are not available on this system", and each notification's text under
// "UserNotifications".
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

namespace Platform
{

struct DesktopNotification
{
    QString summary;
    // Plain text; escaped for a server that reads markup.
    QString body;
    // A freedesktop sound-theme name ("message-new-instant"); the server plays it if it can. No
    // hint is sent when empty.
    QString soundName{};
    // 0 low, 1 normal, 2 critical; the server's own choice when unset.
    std::optional<uint8_t> urgency{};
    // Milliseconds; -1 the server's default, 0 never.
    int expireTimeout = -1;
    // An icon name or file; empty gives the product icon.
    QString icon{};
};

class DesktopNotifications
{
public:
    // Sends the notification without waiting. Main thread; from another thread it is handed to
    // the main thread first.
    static void Notify(const DesktopNotification& notification);

    // The body as a server with `capabilities` is to receive it.
    static QString BodyForServer(const QString& body, const QStringList& capabilities);
    // The installed file of the product icon (share/icons/hicolor/64x64/apps/quavrel.png beside
    // the programs' folder), or the icon name "quavrel" when the file is not there.
    static QString ProductIcon();

    // As in a new process: the server's capabilities unknown, "not available" not yet logged
    // (tests).
    static void ResetForTesting();
};

// A notice that must stay until the user dismisses it: critical urgency, no time-out. Sent
// without waiting; false when no session bus or no notification service can take it (the caller
// has logged the text anyway). Usable before the main loop runs.
bool ShowSystemNotice(const QString& header, const QString& text);

} // namespace Platform
