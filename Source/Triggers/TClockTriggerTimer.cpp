#include "Triggers/TClockTriggerTimer.h"

#include <algorithm>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

// The one clock timer behind every TClockTriggerTimer made while the same clock is installed.
class TClockTriggerTick final : public XEventLoopTimer
{
public:
    TClockTriggerTick()
        : XEventLoopTimer(kForeverTimeInterval, kForeverTimeInterval), mClock(&Platform::Clock::Get())
    {
    }

    static std::shared_ptr<TClockTriggerTick> Shared()
    {
        static std::weak_ptr<TClockTriggerTick> shared;
        std::shared_ptr<TClockTriggerTick> tick = shared.lock();
        if (!tick || tick->mClock != &Platform::Clock::Get())
        {
            tick = std::make_shared<TClockTriggerTick>();
            shared = tick;
        }
        return tick;
    }

    void Schedule(TClockTriggerTimer* timer, double delay, double earlyBy)
    {
        Forget(timer);
        if (!IsForeverTime(delay))
        {
            const double deadline = Platform::Clock::Get().EventTime() + std::max(0.0, delay);
            mWakes.push_back({timer, deadline, deadline - std::max(0.0, earlyBy), ++mSequence});
        }
        Rearm();
    }

    // Also drops a timer from a batch being run: it was re-armed or destroyed before its turn.
    void Forget(TClockTriggerTimer* timer)
    {
        const auto same = [timer](const Wake& wake) { return wake.timer == timer; };
        mWakes.erase(std::remove_if(mWakes.begin(), mWakes.end(), same), mWakes.end());
        mBatch.erase(std::remove_if(mBatch.begin(), mBatch.end(), same), mBatch.end());
    }

    void HandleTimerEvent() override
    {
        // The clock timer may run a hair before the deadline it was armed for.
        const double now = Platform::Clock::Get().EventTime() + 1e-6;
        std::vector<Wake> due;
        for (auto it = mWakes.begin(); it != mWakes.end();)
        {
            if (it->earliest <= now)
            {
                due.push_back(*it);
                it = mWakes.erase(it);
            }
            else
                ++it;
        }
        // In the order the wake-ups were due, as separate timers would have run.
        std::sort(due.begin(), due.end(),
                  [](const Wake& a, const Wake& b)
                  { return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence; });
        mBatch = std::move(due);
        while (!mBatch.empty())
        {
            TClockTriggerTimer* timer = mBatch.front().timer;
            mBatch.erase(mBatch.begin());
            // One manager failing must not cost the others their wake-up.
            try
            {
                timer->HandleTimerEvent();
            }
            catch (const XException& exception)
            {
                exception.WarnUncaught(QStringLiteral("XEventLoopTimerCallback"));
            }
            catch (...)
            {
            }
        }
        Rearm();
    }

private:
    struct Wake
    {
        TClockTriggerTimer* timer;
        double deadline;
        double earliest;
        uint64_t sequence;
    };

    void Rearm()
    {
        if (mWakes.empty())
        {
            SetDelayUntilNextFire(kForeverTimeInterval);
            return;
        }
        double deadline = mWakes.front().deadline;
        for (const Wake& wake : mWakes)
            deadline = std::min(deadline, wake.deadline);
        SetDelayUntilNextFire(std::max(0.0, deadline - Platform::Clock::Get().EventTime()));
    }

    const Platform::Clock* mClock;
    std::vector<Wake> mWakes;
    std::vector<Wake> mBatch;
    uint64_t mSequence = 0;
};

TClockTriggerTimer::TClockTriggerTimer() : mTick(TClockTriggerTick::Shared())
{
    QVAssertMainThread();
}

TClockTriggerTimer::~TClockTriggerTimer()
{
    mTick->Forget(this);
}

void TClockTriggerTimer::SetDelayUntilNextFire(double seconds, double earlyBy)
{
    mFireDelay = seconds;
    mTick->Schedule(this, seconds, earlyBy);
}
