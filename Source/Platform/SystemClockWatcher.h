// Tells the main thread when the wall clock is set (by hand, or stepped by time
// synchronisation). Time triggers and cached calendars depend on the wall clock, while every
// timer here runs on the monotonic clock and would never notice on its own.
#pragma once

#include <functional>

namespace Platform
{

class SystemClockWatcher
{
public:
    // Main thread. Calls `changed` on the main thread after every change of the wall clock;
    // a second Start replaces the callback. False (reported as a problem) when the kernel
    // offers no way to watch.
    static bool Start(std::function<void()> changed);
    static void Stop();
    static bool IsWatching();
};

} // namespace Platform
