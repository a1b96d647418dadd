// Avahi's main-loop interface served by ours: descriptor watches are QSocketNotifiers and
// timeouts are timers of the installed Clock, so Avahi's callbacks run on the main thread like
// every other event. One instance serves every Avahi client of the process. Main thread.
#pragma once

#include <avahi-common/watch.h>

namespace Platform
{
const AvahiPoll* MainThreadAvahiPoll();
} // namespace Platform
