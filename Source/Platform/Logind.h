// The one client of logind (org.freedesktop.login1 on Platform::SystemBus()): putting the machine
// to sleep, restarting or powering it off, ending or locking this process's own session, and the
// sessions of other users for switching to them.
//
// Nothing here asks the user: the requests go with interactive authorization off, so logind
// either does them at once or refuses. Tests point SystemBus() at a private bus where dbusmock
// plays logind; nothing else decides which machine is put to sleep.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class Logind
{
public:
    // Sent without waiting for the reply; an error reply is logged (category "always"). Main
    // thread.
    static void Suspend();
    static void Reboot();
    static void PowerOff();
    // Ends this process's session (found by its process id, else XDG_SESSION_ID; logind takes
    // "" as the caller's own session), without waiting.
    static void TerminateOwnSession();
    // Locks this process's session and calls `done` on the main thread once logind has answered
    // or `timeOutSeconds` have passed, with the error when it refused or did not answer. Main
    // thread.
    static void LockOwnSession(double timeOutSeconds, std::function<void(QVResult<void>)> done);
    // The login window: the display manager's greeter on this seat when a display manager serves
    // org.freedesktop.DisplayManager (its seat's SwitchToGreeter), else LockOwnSession. `done` as
    // there. Main thread.
    static void SwitchToGreeter(double timeOutSeconds, std::function<void(QVResult<void>)> done);

    // This process's session identifier: asked by process id, else XDG_SESSION_ID, else ""
    // (which logind's methods take as the caller's own session). Blocking, bounded; any thread.
    static QString OwnSessionId();

    struct Session
    {
        QString id;
        uint32_t uid = 0;
        QString userName;
        QString seat;
        QString path;
    };
    // Blocking, bounded; any thread. A failure when logind does not answer.
    static QVResult<std::vector<Session>> ListSessions();
    // Whether the session's type is a graphical one (x11, wayland, mir). Blocking.
    static bool IsGraphical(const Session& session);
    // Blocking.
    static QVResult<void> ActivateSession(const QString& id);
};

} // namespace Platform
