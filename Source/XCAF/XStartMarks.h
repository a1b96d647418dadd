// Marks of a program's start for those who time it from outside: each is logged under
// "StartTiming" with the monotonic clock's reading in microseconds (CLOCK_MONOTONIC, which the
// watching process reads too), so that the marks line up with what the watcher saw (its own
// start of the program, the X server's MapNotify). Nothing is logged unless the Debug
// preference names the category.
#pragma once

#include <time.h>

#include <cstdint>

#include "XCAF/XErrorHandler.h"

namespace XStartMarks
{
inline uint64_t Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

// `what` is one word, so the line is read back with a plain pattern.
inline void Mark(const char* what, uint64_t at = Now())
{
    QVLog("StartTiming", "Start mark %s %llu", what, static_cast<unsigned long long>(at));
}
} // namespace XStartMarks
