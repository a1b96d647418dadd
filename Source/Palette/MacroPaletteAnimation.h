// The expansion or collapse of a palette: 0.22 s on the ease-in-out curve, stepped on the main
// loop through Platform::Clock without blocking it, each step handed to the palette. With the
// engine preference "DisableAnimation" (read once per process) it lasts 0 s and still takes the
// same steps. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

namespace Platform
{
class ClockTimer;
}
class ThemedPaletteWindowController;

class MacroPaletteAnimation
{
public:
    static constexpr double kDuration = 0.22;
    // Steps at the display's usual rate.
    static constexpr double kFrameInterval = 1.0 / 60;

    explicit MacroPaletteAnimation(ThemedPaletteWindowController* controller);
    ~MacroPaletteAnimation();
    MacroPaletteAnimation(const MacroPaletteAnimation&) = delete;
    MacroPaletteAnimation& operator=(const MacroPaletteAnimation&) = delete;

    double duration() const { return mDuration; }
    void startAnimation();
    // Stops without the end step.
    void stopAnimation();
    bool isAnimating() const { return mAnimating; }
    double currentProgress() const { return mProgress; }

    // Tests: reads the preference again for the next animation made.
    static void ForgetDisableAnimationForTesting();

private:
    void Step();

    QPointer<ThemedPaletteWindowController> i_controller;
    std::unique_ptr<Platform::ClockTimer> mTimer;
    double mDuration;
    double mStartedAt = 0;
    double mProgress = 0;
    bool mAnimating = false;
};
