#include "Palette/MacroPaletteAnimation.h"

#include <algorithm>
#include <optional>

#include "Defines/QVPreferences.h"
#include "HIFramework/RyViewAnimation.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Platform/Clock.h"

namespace
{
std::optional<bool>& DisableAnimation()
{
    static std::optional<bool> disabled;
    return disabled;
}

double Duration()
{
    std::optional<bool>& disabled = DisableAnimation();
    if (!disabled)
        disabled = QVPreferences::GetBoolean(QVPreferences::kDisableAnimationID, false);
    return *disabled ? 0 : MacroPaletteAnimation::kDuration;
}
} // namespace

MacroPaletteAnimation::MacroPaletteAnimation(ThemedPaletteWindowController* controller)
    : i_controller(controller), mDuration(Duration())
{
}

MacroPaletteAnimation::~MacroPaletteAnimation()
{
    if (mTimer)
        mTimer->Disarm();
}

void MacroPaletteAnimation::ForgetDisableAnimationForTesting()
{
    DisableAnimation().reset();
}

void MacroPaletteAnimation::startAnimation()
{
    mAnimating = true;
    mProgress = 0;
    mStartedAt = Platform::Clock::Get().EventTime();
    mTimer = Platform::Clock::Get().CreateMainTimer([this] { Step(); });
    // The first step comes on the next turn of the main loop, as the later ones do.
    mTimer->Arm(0, kFrameInterval);
}

void MacroPaletteAnimation::stopAnimation()
{
    mAnimating = false;
    if (mTimer)
        mTimer->Disarm();
}

void MacroPaletteAnimation::Step()
{
    if (!mAnimating || !i_controller)
        return stopAnimation();
    const double elapsed = Platform::Clock::Get().EventTime() - mStartedAt;
    mProgress = mDuration <= 0 ? 1.0 : std::min(1.0, elapsed / mDuration);
    const bool ended = mProgress >= 1;
    if (ended)
        stopAnimation();
    // The controller may drop this animation in either call: nothing of it is used after them.
    ThemedPaletteWindowController* controller = i_controller;
    if (ended)
        controller->animationDidEnd(this);
    else
        controller->SetCurrentProgress(RyViewAnimation::EaseInOut(mProgress));
}
