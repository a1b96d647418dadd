// Whether the network is reachable, watched once started: reachable means a default route
// exists (it stands for a fixed internet host, which would need a probe). The kernel's routing
// messages (rtnetlink, route and link groups) prompt a fresh look; each change posts the
// in-process notification "ReachabilityChangedNotification". Main thread.
#pragma once

#include <QString>

class Reachability
{
public:
    static const QString kChangedNotification; // "ReachabilityChangedNotification"

    // Starts the watch the first time; the last state it saw (false before the first look).
    static bool CheckReachability();
    // Looks again (SystemInfo::NetworkReachable) and posts the notification on a change. The
    // routing messages call it; so does a simulated source after changing what it reports.
    static void Reevaluate();
    // Stops the watch; the next CheckReachability starts it again.
    static void Stop();
};
