#pragma once

#include "Platform/Clock.h"

#include <optional>

// Tries `attempt` every millisecond until it succeeds or `seconds` have passed since `start`
// (event time); it always tries at least once. Answers how long it took, or nothing on a
// time-out. The lock classes share it so they wait the same way.
template <typename Attempt>
std::optional<double> XPollForLock(Attempt&& attempt, double start, double seconds)
{
    Platform::Clock& clock = Platform::Clock::Get();
    for (;;)
    {
        if (attempt())
            return clock.EventTime() - start;
        if (clock.EventTime() - start >= seconds)
            return std::nullopt;
        clock.Sleep(0.001);
    }
}
