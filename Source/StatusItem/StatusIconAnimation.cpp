#include "StatusItem/StatusIconAnimation.h"

#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The flash ends once its step passes this: envelopes on even steps 0 to 10.
constexpr int32_t kLastFlashStep = 10;
} // namespace

StatusIconAnimation::StatusIconAnimation(std::function<void(int32_t)> show, std::function<int32_t()> frameCount)
    : mShow(std::move(show)), mFrameCount(std::move(frameCount))
{
}

StatusIconAnimation::~StatusIconAnimation() = default;

void StatusIconAnimation::ShowResting()
{
    QVLog("StatusIcon", "setIconNormal");
    mCurrentIcon = 0;
    mShow(0);
}

void StatusIconAnimation::Advance()
{
    QVLog("StatusIcon", "setIconNext");
    if (mReceivedClipboard)
    {
        if (mCurrentIcon > kLastFlashStep)
        {
            QVLog("StatusIcon", "mReceivedClipboard finish");
            mReceivedClipboard = false;
            ShowResting();
            return;
        }
        mShow(mCurrentIcon % 2 == 0 ? kEnvelope : 0);
        ++mCurrentIcon;
        return;
    }
    const int32_t frames = mFrameCount();
    ++mCurrentIcon;
    QVLog("StatusIcon", "setIconNext mCurrentIcon %d", mCurrentIcon);
    if (mCurrentIcon >= frames)
    {
        QVLog("StatusIcon", "setIconNext no icon, try 1");
        mCurrentIcon = 1;
        if (mCurrentIcon >= frames)
        {
            QVLog("StatusIcon", "setIconNext still no icon, try 0");
            mCurrentIcon = 0;
        }
    }
    mShow(mCurrentIcon);
}

void StatusIconAnimation::RestartTimer()
{
    if (!mTimer)
        mTimer = Platform::Clock::Get().CreateMainTimer([this] { Tick(); });
    mTimer->Arm(kInterval, kInterval);
}

void StatusIconAnimation::Tick()
{
    QVLog("StatusIcon", "rotateIcon");
    if (mReceivedClipboard || !mStopNow)
    {
        Advance();
        return;
    }
    QVLog("StatusIcon", "rotateIcon mStopNow");
    Stop();
}

void StatusIconAnimation::StartRotating()
{
    QVLog("StatusIcon", "startRotatingIcon");
    Advance();
    mStopNow = false;
    RestartTimer();
}

void StatusIconAnimation::StopRotating()
{
    QVLog("StatusIcon", "stopRotatingIcon");
    mStopNow = true;
}

void StatusIconAnimation::ReceivedClipboard()
{
    mReceivedClipboard = true;
    mCurrentIcon = 0;
    Advance();
    RestartTimer();
}

void StatusIconAnimation::Stop()
{
    // Kept rather than dropped: this may run inside the timer's own call.
    if (mTimer)
        mTimer->Disarm();
    mReceivedClipboard = false;
    ShowResting();
}

bool StatusIconAnimation::IsAnimating() const
{
    return mTimer && mTimer->IsArmed();
}
