// A main-thread timer with a first delay and a repeat interval; subclasses override
// HandleTimerEvent. A time of -1 means forever: a forever delay waits for
// SetDelayUntilNextFire, a forever interval fires once.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Clock.h"

constexpr double kForeverTimeInterval = -1.0;
constexpr double kMaxLegitimateTimeInterval = 1000000000.0;

bool IsForeverTime(double seconds);

class XEventLoopTimer
{
public:
    XEventLoopTimer(double firstDelay, double interval);
    virtual ~XEventLoopTimer();

    XEventLoopTimer(const XEventLoopTimer&) = delete;
    XEventLoopTimer& operator=(const XEventLoopTimer&) = delete;

    virtual void HandleTimerEvent() = 0;

    void ResetTimer();
    void SetDelayUntilNextFire(double seconds);

    double FireDelay() const { return mFireDelay; }
    double Interval() const { return mInterval; }
    uint64_t LeewayNanoseconds() const { return mLeeway; }

private:
    void Fire();

    std::unique_ptr<Platform::ClockTimer> mTimer;
    double mFireDelay;
    double mInterval;
    uint64_t mLeeway = 0;
};
