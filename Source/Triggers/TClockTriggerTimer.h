// The timer of the clock-driven trigger managers (time of day, periodic, cron). All of them share
// one clock timer, so that an idle engine holding many triggers wakes once for the moment they
// all need rather than once per manager: a wake-up that may come somewhat early (an approach
// step ahead of a fire time, the cron manager's test of a minute it knows has begun) is taken
// together with any earlier wake-up within its slack. A wake-up without slack comes exactly when
// asked, so no trigger fires earlier or later than it would on a timer of its own.
// Main thread only.
#pragma once

#include <memory>

#include "XCAF/XEventLoopTimer.h"

class TClockTriggerTick;

class TClockTriggerTimer
{
public:
    TClockTriggerTimer();
    virtual ~TClockTriggerTimer();

    TClockTriggerTimer(const TClockTriggerTimer&) = delete;
    TClockTriggerTimer& operator=(const TClockTriggerTimer&) = delete;

    virtual void HandleTimerEvent() = 0;

    // Fires once after the delay, or up to earlyBy seconds sooner when another manager's wake-up
    // falls there; forever disarms.
    void SetDelayUntilNextFire(double seconds, double earlyBy = 0);

    double FireDelay() const { return mFireDelay; }

private:
    std::shared_ptr<TClockTriggerTick> mTick;
    double mFireDelay = kForeverTimeInterval;
};
