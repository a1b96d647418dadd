// The locking and unlocking of the user's session, from logind's session object on the system bus
// (its Lock and Unlock signals, LockedHint, and the session turning inactive or active again,
// which is what switching to another user or to the greeter does) and the screen saver's
// ActiveChanged on the session bus. Each signal is taken only from the owner of its service's
// well-known name, and only with the right types. The session is the one named by
// XDG_SESSION_ID, else the one logind gives for this process. Main thread.
#pragma once

#include <functional>

namespace Platform
{

class SessionLockWatcher
{
public:
    enum class Event
    {
        Locked,             // Lock, LockedHint true, or the session inactive
        ScreenSaverStarted, // the screen saver came on
        Unlocked,           // Unlock, LockedHint false or the session active again, the screen saver off
    };

    // Starts watching (once; later calls only replace the callback). Answers whether logind's
    // session was found.
    static bool Start(std::function<void(Event)> changed);
    static void Stop();
};

} // namespace Platform
