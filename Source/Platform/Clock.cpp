#include "Platform/Clock.h"

#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <time.h>
#include <vector>

#include <QTimer>

namespace Platform
{

namespace
{
constexpr double kSecondsFrom1970To2001 = 978307200.0;

std::mutex gClockMutex;
std::shared_ptr<Clock> gClock;
std::atomic<Clock*> gClockRaw{nullptr};

double MonotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::chrono::milliseconds ToMilliseconds(double seconds)
{
    if (seconds <= 0)
        return std::chrono::milliseconds(0);
    const double ms = std::llround(seconds * 1000.0);
    return std::chrono::milliseconds(static_cast<int64_t>(std::min(ms, double(std::numeric_limits<int>::max()))));
}

class QtClockTimer final : public ClockTimer
{
public:
    explicit QtClockTimer(std::function<void()> fire) : mTimer(new QTimer), mFire(std::move(fire))
    {
        mTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(mTimer, &QTimer::timeout, [this] { OnTimeout(); });
    }

    ~QtClockTimer() override
    {
        mTimer->stop();
        QObject::disconnect(mTimer, nullptr, nullptr, nullptr);
        // Deleted from inside its own firing, the QTimer must outlive the signal emission.
        if (mFiring)
            mTimer->deleteLater();
        else
            delete mTimer;
        if (mAlive)
            *mAlive = false;
    }

    void Arm(double firstDelay, double interval) override
    {
        mInterval = interval;
        if (firstDelay < 0)
        {
            Disarm();
            return;
        }
        mArmed = true;
        mInFirstDelay = true;
        mTimer->setSingleShot(true);
        mTimer->start(ToMilliseconds(firstDelay));
    }

    void Disarm() override
    {
        mArmed = false;
        mTimer->stop();
    }

    bool IsArmed() const override { return mArmed; }

private:
    void OnTimeout()
    {
        if (mInterval < 0)
        {
            mArmed = false;
        }
        else if (mInFirstDelay)
        {
            mInFirstDelay = false;
            mTimer->setSingleShot(false);
            mTimer->start(ToMilliseconds(mInterval));
        }
        // The callback may re-arm or delete this timer.
        bool alive = true;
        mAlive = &alive;
        mFiring = true;
        auto fire = mFire;
        fire();
        if (alive)
        {
            mFiring = false;
            mAlive = nullptr;
        }
    }

    QTimer* mTimer;
    std::function<void()> mFire;
    double mInterval = -1;
    bool mArmed = false;
    bool mInFirstDelay = false;
    bool mFiring = false;
    bool* mAlive = nullptr;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Clock

uint64_t Clock::After(double seconds, std::function<void()> work)
{
    const uint64_t id = mNextAfterID++;
    auto timer = CreateMainTimer([this, id, work = std::move(work)] {
        auto it = mAfters.find(id);
        if (it == mAfters.end())
            return;
        auto keep = std::move(it->second);
        mAfters.erase(it);
        work();
    });
    timer->Arm(std::max(0.0, seconds), -1);
    mAfters.emplace(id, std::move(timer));
    return id;
}

void Clock::Cancel(uint64_t id)
{
    mAfters.erase(id);
}

Clock& Clock::Get()
{
    Clock* clock = gClockRaw.load(std::memory_order_acquire);
    if (clock)
        return *clock;
    std::lock_guard lock(gClockMutex);
    if (!gClock)
    {
        gClock = std::make_shared<RealClock>();
        gClockRaw = gClock.get();
    }
    return *gClock;
}

std::shared_ptr<Clock> Clock::Current()
{
    Get();
    std::lock_guard lock(gClockMutex);
    return gClock;
}

void Clock::Install(std::shared_ptr<Clock> clock)
{
    {
        std::lock_guard lock(gClockMutex);
        if (!clock)
            clock = std::make_shared<RealClock>();
        gClock = std::move(clock);
        gClockRaw = gClock.get();
    }
    XDispatchQueue::NotifyClockChanged();
}

// ---------------------------------------------------------------------------------------------
// RealClock

double RealClock::EventTime() const
{
    return MonotonicSeconds();
}

double RealClock::AbsoluteTime() const
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 - kSecondsFrom1970To2001;
}

uint64_t RealClock::MediaTime() const
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

std::unique_ptr<ClockTimer> RealClock::CreateMainTimer(std::function<void()> fire)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    return std::make_unique<QtClockTimer>(std::move(fire));
}

void RealClock::Sleep(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void RealClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline)
{
    const double remaining = deadline - EventTime();
    if (remaining <= 0)
        return;
    cv.wait_for(lock, std::chrono::duration<double>(std::min(remaining, 3600.0)));
}

// ---------------------------------------------------------------------------------------------
// TestClock

struct TestClock::State
{
    struct Timer
    {
        std::function<void()> fire;
        double due = 0;
        double interval = -1;
        bool armed = false;
        uint64_t armSequence = 0;
    };

    mutable std::mutex mutex;
    std::condition_variable sleepers;
    // Written under the mutex; read without it by EventTime, which the executor asks once per
    // action it starts.
    std::atomic<double> now{1000.0};
    double absoluteOffset = 0;
    uint64_t nextID = 1;
    uint64_t armSequence = 0;
    std::unordered_map<uint64_t, Timer> timers;

    // The condition variables of threads inside WaitUntil. They belong to the callers, who
    // notify them only for their own news, so a new time would never reach them otherwise.
    std::mutex waitersMutex;
    std::vector<std::condition_variable*> waiters;

    void WakeWaiters()
    {
        std::lock_guard lock(waitersMutex);
        for (std::condition_variable* waiter : waiters)
            waiter->notify_all();
    }
};

namespace
{
class VirtualTimer final : public ClockTimer
{
public:
    VirtualTimer(std::weak_ptr<TestClock::State> state, uint64_t id) : mState(std::move(state)), mID(id) {}
    ~VirtualTimer() override
    {
        if (auto state = mState.lock())
        {
            std::lock_guard lock(state->mutex);
            state->timers.erase(mID);
        }
    }

    void Arm(double firstDelay, double interval) override
    {
        auto state = mState.lock();
        if (!state)
            return;
        std::lock_guard lock(state->mutex);
        auto& timer = state->timers[mID];
        timer.interval = interval;
        timer.armed = firstDelay >= 0;
        timer.due = state->now.load() + std::max(0.0, firstDelay);
        timer.armSequence = ++state->armSequence;
    }

    void Disarm() override
    {
        if (auto state = mState.lock())
        {
            std::lock_guard lock(state->mutex);
            state->timers[mID].armed = false;
        }
    }

    bool IsArmed() const override
    {
        auto state = mState.lock();
        if (!state)
            return false;
        std::lock_guard lock(state->mutex);
        auto it = state->timers.find(mID);
        return it != state->timers.end() && it->second.armed;
    }

private:
    std::weak_ptr<TestClock::State> mState;
    uint64_t mID;
};
} // namespace

TestClock::TestClock() : mState(std::make_shared<State>())
{
    mState->absoluteOffset = RealClock().AbsoluteTime() - mState->now.load();
}

TestClock::~TestClock() = default;

double TestClock::EventTime() const
{
    return mState->now.load(std::memory_order_acquire);
}

double TestClock::AbsoluteTime() const
{
    std::lock_guard lock(mState->mutex);
    return mState->now.load() + mState->absoluteOffset;
}

uint64_t TestClock::MediaTime() const
{
    std::lock_guard lock(mState->mutex);
    return uint64_t(std::llround(mState->now.load() * 1e6));
}

std::unique_ptr<ClockTimer> TestClock::CreateMainTimer(std::function<void()> fire)
{
    std::lock_guard lock(mState->mutex);
    const uint64_t id = mState->nextID++;
    mState->timers[id].fire = std::move(fire);
    return std::make_unique<VirtualTimer>(mState, id);
}

void TestClock::Sleep(double seconds)
{
    // Only the main thread advances virtual time, so a main-thread sleep moves it itself, as a
    // blocking run would; timers that fall due meanwhile fire at the next Advance, as real ones
    // fire when the run returns to the event loop.
    if (IsMainThread())
    {
        {
            std::lock_guard lock(mState->mutex);
            mState->now.store(mState->now.load() + std::max(0.0, seconds));
        }
        mState->sleepers.notify_all();
        mState->WakeWaiters();
        XDispatchQueue::NotifyClockChanged();
        return;
    }
    std::unique_lock lock(mState->mutex);
    const double until = mState->now.load() + seconds;
    mState->sleepers.wait(lock, [&] { return mState->now.load() >= until; });
}

void TestClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline)
{
    // A queue thread may still be waiting here when its test puts the real clock back and this
    // one goes: after the wait only the shared state is touched, never the clock itself.
    const std::shared_ptr<State> state = mState;
    {
        std::lock_guard registered(state->waitersMutex);
        state->waiters.push_back(&cv);
    }
    // Advance wakes the waiters without the caller's mutex (which it cannot take without
    // deadlocking a waiter that is registering), so a new time set between this check and the
    // wait can pass unseen: the bounded wait makes that a short delay rather than a hang. The
    // callers check their deadline again on every return.
    if (state->now.load(std::memory_order_acquire) < deadline)
        cv.wait_for(lock, std::chrono::milliseconds(100));
    std::lock_guard registered(state->waitersMutex);
    state->waiters.erase(std::find(state->waiters.begin(), state->waiters.end(), &cv));
}

void TestClock::SetAbsoluteTime(double seconds)
{
    std::lock_guard lock(mState->mutex);
    mState->absoluteOffset = seconds - mState->now.load();
}

size_t TestClock::ArmedTimerCount() const
{
    std::lock_guard lock(mState->mutex);
    size_t count = 0;
    for (const auto& [id, timer] : mState->timers)
        count += timer.armed ? 1 : 0;
    return count;
}

void TestClock::Advance(double seconds)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    double target;
    {
        std::lock_guard lock(mState->mutex);
        target = mState->now.load() + std::max(0.0, seconds);
    }
    for (;;)
    {
        std::function<void()> fire;
        {
            std::lock_guard lock(mState->mutex);
            uint64_t bestID = 0;
            const State::Timer* best = nullptr;
            for (const auto& [id, timer] : mState->timers)
            {
                if (!timer.armed || timer.due > target + 1e-12)
                    continue;
                if (!best || timer.due < best->due ||
                    (timer.due == best->due && timer.armSequence < best->armSequence))
                {
                    best = &timer;
                    bestID = id;
                }
            }
            if (!best)
                break;
            auto& timer = mState->timers[bestID];
            mState->now.store(std::max(mState->now.load(), timer.due));
            if (timer.interval < 0)
                timer.armed = false;
            else
            {
                timer.due += std::max(timer.interval, 1e-6);
                timer.armSequence = ++mState->armSequence;
            }
            fire = timer.fire;
        }
        mState->sleepers.notify_all();
        mState->WakeWaiters();
        XDispatchQueue::NotifyClockChanged();
        fire();
    }
    {
        std::lock_guard lock(mState->mutex);
        mState->now.store(std::max(mState->now.load(), target));
    }
    mState->sleepers.notify_all();
    mState->WakeWaiters();
    XDispatchQueue::NotifyClockChanged();
}

} // namespace Platform
