// Every time and every timer of the system goes through the installed Clock, so tests can
// replace it with a virtual clock that runs time-outs without sleeping.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Platform
{

// A re-armable timer whose callback runs on the main thread.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
    // First firing after `firstDelay` seconds (negative: never, until armed again), then
    // every `interval` seconds (negative: no repetition).
    virtual void Arm(double firstDelay, double interval) = 0;
    virtual void Disarm() = 0;
    virtual bool IsArmed() const = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic seconds: action timing, delays and time-outs.
    virtual double EventTime() const = 0;
    // Seconds since 1 January 2001 00:00 UTC: trigger and file times.
    virtual double AbsoluteTime() const = 0;
    // Monotonic microseconds.
    virtual uint64_t MediaTime() const = 0;

    // Must be called on the main thread; the timer fires there.
    virtual std::unique_ptr<ClockTimer> CreateMainTimer(std::function<void()> fire) = 0;

    // Blocks the calling thread for `seconds` of this clock's time.
    virtual void Sleep(double seconds) = 0;

    // Waits on `cv` until notified or until EventTime() reaches `deadline`. May also return
    // early (as any condition wait may), and may let go of `lock` for a moment before it
    // returns with it held again: callers check their condition in a loop.
    virtual void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline) = 0;

    virtual bool IsVirtual() const { return false; }

    // One-shot call on the main thread after `seconds`. Main thread only.
    uint64_t After(double seconds, std::function<void()> work);
    void Cancel(uint64_t id);
    size_t PendingAfterCount() const { return mAfters.size(); }

    static Clock& Get();
    // Installs a clock for the whole process (tests); nullptr restores the real clock.
    static void Install(std::shared_ptr<Clock> clock);
    static std::shared_ptr<Clock> Current();

private:
    uint64_t mNextAfterID = 1;
    std::unordered_map<uint64_t, std::unique_ptr<ClockTimer>> mAfters;
};

class RealClock final : public Clock
{
public:
    double EventTime() const override;
    double AbsoluteTime() const override;
    uint64_t MediaTime() const override;
    std::unique_ptr<ClockTimer> CreateMainTimer(std::function<void()> fire) override;
    void Sleep(double seconds) override;
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline) override;
};

// A virtual clock: time moves only through Advance, which runs every timer that falls due
// on the way in due order (ties in the order they were armed).
//
// Other threads may sleep and wait on it: whenever the main thread moves the time (Advance, or a
// main-thread Sleep), a worker's Sleep that has come to its end returns and a WaitUntil whose
// deadline has passed wakes, so a test never needs real time to pass for a worker to go on.
// When the clock is destroyed, whatever still sleeps or waits on it is let go at once: nothing
// can move its time any more.
class TestClock final : public Clock
{
public:
    TestClock();
    ~TestClock() override;

    double EventTime() const override;
    double AbsoluteTime() const override;
    uint64_t MediaTime() const override;
    std::unique_ptr<ClockTimer> CreateMainTimer(std::function<void()> fire) override;
    void Sleep(double seconds) override;
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline) override;
    bool IsVirtual() const override { return true; }

    // Main thread only.
    void Advance(double seconds);
    void SetAbsoluteTime(double seconds);
    size_t ArmedTimerCount() const;
    // Threads sleeping or waiting on this clock whose time has not come yet.
    size_t WaitingThreadCount() const;

    struct State;

private:
    std::shared_ptr<State> mState;
};

} // namespace Platform
