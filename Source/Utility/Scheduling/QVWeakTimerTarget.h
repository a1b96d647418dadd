// Main-thread timers that don't keep their target alive: the timer holds a relay, the relay
// holds the target weakly, and the first firing after the target has gone stops the timer.
#pragma once

#include <functional>
#include <memory>

#include <QVariant>

namespace Platform
{
class ClockTimer;
}

// A scheduled main-thread timer. The run loop keeps it (and what it calls) alive until it is
// invalidated, or until it has fired once when it doesn't repeat.
class QVScheduledTimer : public std::enable_shared_from_this<QVScheduledTimer>
{
public:
    using Fire = std::function<void(QVScheduledTimer& timer)>;

    // Main thread.
    static std::shared_ptr<QVScheduledTimer> scheduledTimerWithTimeInterval(double interval, Fire fire,
                                                                            const QVariant& userInfo, bool repeats);
    ~QVScheduledTimer();

    void invalidate();
    bool isValid() const { return mValid; }
    double timeInterval() const { return mInterval; }
    const QVariant& userInfo() const { return mUserInfo; }

    // Timers the run loop still holds (tests).
    static size_t ScheduledCount();

private:
    QVScheduledTimer() = default;
    void Fired();

    std::unique_ptr<Platform::ClockTimer> mTimer;
    Fire mFire;
    QVariant mUserInfo;
    double mInterval = 0;
    bool mRepeats = false;
    bool mValid = true;
};

class QVWeakTimerTarget
{
public:
    using Selector = std::function<void(const std::shared_ptr<void>& target, QVScheduledTimer& timer)>;

    QVWeakTimerTarget(std::weak_ptr<void> target, Selector selector);

    // Sends the selector to the target while it exists; once it has gone, stops the timer.
    void passthroughFiredTimer(QVScheduledTimer& timer);

private:
    std::weak_ptr<void> i_weakTarget;
    Selector i_selector;
};

namespace qvr
{

// Schedules a timer on the main run loop that calls `selector` of `weakTarget` with the timer
// as its one argument, without keeping the target alive.
template <typename T>
std::shared_ptr<QVScheduledTimer> scheduledTimerWithTimeInterval(double interval, const std::weak_ptr<T>& weakTarget,
                                                                 void (T::*selector)(QVScheduledTimer&),
                                                                 const QVariant& userInfo, bool repeats)
{
    auto relay = std::make_shared<QVWeakTimerTarget>(
        std::weak_ptr<void>(weakTarget), [selector](const std::shared_ptr<void>& target, QVScheduledTimer& timer) {
            (static_cast<T*>(target.get())->*selector)(timer);
        });
    return QVScheduledTimer::scheduledTimerWithTimeInterval(
        interval, [relay](QVScheduledTimer& timer) { relay->passthroughFiredTimer(timer); }, userInfo, repeats);
}

} // namespace qvr
