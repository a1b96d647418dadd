#include "Utility/Scheduling/QVWeakTimerTarget.h"

#include <algorithm>
#include <set>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// What the run loop holds: main thread only.
std::set<std::shared_ptr<QVScheduledTimer>>& Scheduled()
{
    static auto* scheduled = new std::set<std::shared_ptr<QVScheduledTimer>>;
    return *scheduled;
}

constexpr double kMinimumInterval = 0.0001;
} // namespace

std::shared_ptr<QVScheduledTimer> QVScheduledTimer::scheduledTimerWithTimeInterval(double interval, Fire fire,
                                                                                   const QVariant& userInfo,
                                                                                   bool repeats)
{
    QVAssertMainThread();
    std::shared_ptr<QVScheduledTimer> timer(new QVScheduledTimer);
    timer->mFire = std::move(fire);
    timer->mUserInfo = userInfo;
    timer->mInterval = std::max(interval, kMinimumInterval);
    timer->mRepeats = repeats;
    QVScheduledTimer* raw = timer.get();
    timer->mTimer = Platform::Clock::Get().CreateMainTimer([raw] { raw->Fired(); });
    timer->mTimer->Arm(timer->mInterval, repeats ? timer->mInterval : -1.0);
    Scheduled().insert(timer);
    return timer;
}

QVScheduledTimer::~QVScheduledTimer() = default;

void QVScheduledTimer::Fired()
{
    if (!mValid)
        return;
    // The run loop's reference may go during the call (invalidate); keep this alive until done.
    std::shared_ptr<QVScheduledTimer> keep = shared_from_this();
    Fire fire = mFire;
    if (fire)
        fire(*this);
    if (!mRepeats)
        invalidate();
}

void QVScheduledTimer::invalidate()
{
    if (!mValid)
        return;
    mValid = false;
    if (mTimer)
        mTimer->Disarm();
    mFire = nullptr;
    // Dropped last: the set may hold the last reference.
    auto& scheduled = Scheduled();
    auto it = std::find_if(scheduled.begin(), scheduled.end(),
                           [this](const std::shared_ptr<QVScheduledTimer>& timer) { return timer.get() == this; });
    if (it != scheduled.end())
    {
        std::shared_ptr<QVScheduledTimer> last = *it;
        scheduled.erase(it);
    }
}

size_t QVScheduledTimer::ScheduledCount()
{
    return Scheduled().size();
}

QVWeakTimerTarget::QVWeakTimerTarget(std::weak_ptr<void> target, Selector selector)
    : i_weakTarget(std::move(target)), i_selector(std::move(selector))
{
}

void QVWeakTimerTarget::passthroughFiredTimer(QVScheduledTimer& timer)
{
    if (std::shared_ptr<void> target = i_weakTarget.lock())
        i_selector(target, timer);
    if (i_weakTarget.expired())
        timer.invalidate();
}
