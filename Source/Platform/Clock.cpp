#include "Platform/Clock.h"

#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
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
// Never destroyed: queue threads still ask for the clock while the process's statics go at exit,
// and a clock destroyed under them ends the process with "pure virtual method called".
std::shared_ptr<Clock>& ClockHolder()
{
    static auto* const holder = new std::shared_ptr<Clock>();
    return *holder;
}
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
    if (!ClockHolder())
    {
        ClockHolder() = std::make_shared<RealClock>();
        gClockRaw = ClockHolder().get();
    }
    return *ClockHolder();
}

std::shared_ptr<Clock> Clock::Current()
{
    Get();
    std::lock_guard lock(gClockMutex);
    return ClockHolder();
}

void Clock::Install(std::shared_ptr<Clock> clock)
{
    {
        std::lock_guard lock(gClockMutex);
        if (!clock)
            clock = std::make_shared<RealClock>();
        ClockHolder() = std::move(clock);
        gClockRaw = ClockHolder().get();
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

    // A thread in WaitUntil: the condition and mutex are the caller's. `waking` counts the
    // wake-ups under way, which hold on to those two until they are done with them.
    struct Waiter
    {
        std::condition_variable* condition = nullptr;
        std::mutex* mutex = nullptr;
        double deadline = 0;
        int waking = 0;
    };

    mutable std::mutex mutex;
    std::condition_variable sleepers;
    // Woken whenever a waiter's wake-up is done with its condition and mutex.
    std::condition_variable wakingDone;
    // Written under the mutex; read without it by EventTime, which the executor asks once per
    // action it starts.
    std::atomic<double> now{1000.0};
    double absoluteOffset = 0;
    uint64_t nextID = 1;
    uint64_t armSequence = 0;
    std::unordered_map<uint64_t, Timer> timers;
    uint64_t nextWaiterID = 1;
    std::unordered_map<uint64_t, Waiter> waiters;
    // The times the sleeping threads wake at.
    std::multiset<double> sleepsUntil;
    // Set when the clock goes: nothing can move its time any more.
    bool retired = false;

    // After the time moved (or the clock retired): lets go of the sleepers that are due and
    // wakes the waiters whose deadline has passed. Never called with `mutex` held. A waiter's
    // mutex is taken after this clock's mutex is let go (waiters take the two the other way
    // round), and taking it orders the wake-up after the waiter's own check of the time, so no
    // wake-up falls between that check and its wait.
    void TimeMoved()
    {
        sleepers.notify_all();
        std::vector<uint64_t> due;
        {
            std::lock_guard lock(mutex);
            for (auto& [id, waiter] : waiters)
                if (retired || waiter.deadline <= now.load())
                {
                    ++waiter.waking;
                    due.push_back(id);
                }
        }
        for (const uint64_t id : due)
        {
            std::condition_variable* condition;
            std::mutex* waiterMutex;
            {
                std::lock_guard lock(mutex);
                condition = waiters.at(id).condition;
                waiterMutex = waiters.at(id).mutex;
            }
            {
                std::lock_guard lock(*waiterMutex);
                condition->notify_all();
            }
            {
                std::lock_guard lock(mutex);
                --waiters.at(id).waking;
            }
            wakingDone.notify_all();
        }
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

TestClock::~TestClock()
{
    {
        std::lock_guard lock(mState->mutex);
        mState->retired = true;
    }
    mState->TimeMoved();
}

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
    // The state is held here, not reached through this clock: a worker may still sleep when the
    // test that made the clock ends.
    const std::shared_ptr<State> state = mState;
    // Only the main thread advances virtual time, so a main-thread sleep moves it itself, as a
    // blocking run would; timers that fall due meanwhile fire at the next Advance, as real ones
    // fire when the run returns to the event loop.
    if (IsMainThread())
    {
        {
            std::lock_guard lock(state->mutex);
            state->now.store(state->now.load() + std::max(0.0, seconds));
        }
        state->TimeMoved();
        XDispatchQueue::NotifyClockChanged();
        return;
    }
    std::unique_lock lock(state->mutex);
    const double until = state->now.load() + seconds;
    const auto sleeping = state->sleepsUntil.insert(until);
    state->sleepers.wait(lock, [&] { return state->retired || state->now.load() >= until; });
    state->sleepsUntil.erase(sleeping);
}

void TestClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline)
{
    const std::shared_ptr<State> state = mState;
    uint64_t id;
    {
        std::lock_guard stateLock(state->mutex);
        if (state->retired || state->now.load() >= deadline)
            return;
        id = state->nextWaiterID++;
        state->waiters.emplace(id, State::Waiter{&cv, lock.mutex(), deadline, 0});
    }
    cv.wait(lock);
    {
        std::lock_guard stateLock(state->mutex);
        const auto found = state->waiters.find(id);
        if (found->second.waking == 0)
        {
            state->waiters.erase(found);
            return;
        }
    }
    // A wake-up is on its way and needs the caller's mutex: let it have it, and wait until it is
    // done with the caller's condition and mutex before they may go away.
    lock.unlock();
    {
        std::unique_lock stateLock(state->mutex);
        state->wakingDone.wait(stateLock, [&] { return state->waiters.at(id).waking == 0; });
        state->waiters.erase(id);
    }
    lock.lock();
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

size_t TestClock::WaitingThreadCount() const
{
    std::lock_guard lock(mState->mutex);
    const double now = mState->now.load();
    size_t count = size_t(std::distance(mState->sleepsUntil.upper_bound(now), mState->sleepsUntil.end()));
    for (const auto& [id, waiter] : mState->waiters)
        count += waiter.deadline > now ? 1 : 0;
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
        mState->TimeMoved();
        XDispatchQueue::NotifyClockChanged();
        fire();
    }
    {
        std::lock_guard lock(mState->mutex);
        mState->now.store(std::max(mState->now.load(), target));
    }
    mState->TimeMoved();
    XDispatchQueue::NotifyClockChanged();
}

} // namespace Platform
