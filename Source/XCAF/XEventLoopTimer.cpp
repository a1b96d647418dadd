#include "XCAF/XEventLoopTimer.h"

#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

#include <algorithm>
#include <cmath>

bool IsForeverTime(double seconds)
{
    return std::fabs(seconds - kForeverTimeInterval) < 3.5e-7;
}

XEventLoopTimer::XEventLoopTimer(double firstDelay, double interval) : mFireDelay(firstDelay), mInterval(interval)
{
    QVAssert(IsForeverTime(mFireDelay) or mFireDelay < kMaxLegitimateTimeInterval);
    QVAssert(IsForeverTime(mInterval) or mInterval < kMaxLegitimateTimeInterval);
    QVAssert(IsMainThread());
    mTimer = Platform::Clock::Get().CreateMainTimer([this] { Fire(); });
    ResetTimer();
}

XEventLoopTimer::~XEventLoopTimer() = default;

void XEventLoopTimer::ResetTimer()
{
    const bool foreverInterval = IsForeverTime(mInterval);
    mLeeway = foreverInterval ? 0 : uint64_t(std::min(mInterval / 50.0, 1.0) * 1e9);
    if (IsForeverTime(mFireDelay))
        mTimer->Disarm();
    else
        mTimer->Arm(std::max(0.0, mFireDelay), foreverInterval ? -1.0 : std::max(0.0, mInterval));
}

void XEventLoopTimer::SetDelayUntilNextFire(double seconds)
{
    mFireDelay = seconds;
    ResetTimer();
}

void XEventLoopTimer::Fire()
{
    try
    {
        HandleTimerEvent();
    }
    catch (const XException& exception)
    {
        exception.WarnUncaught(QStringLiteral("XEventLoopTimerCallback"));
    }
    catch (...)
    {
    }
}
