// The status item's icon over time: the resting frame, the executing animation through frames
// 1 to the last every 0.6 seconds, and the envelope flash when clipboards arrive from another
// computer (six envelopes over 6.6 seconds). It decides which frame shows; whoever owns the item
// draws it through `show`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform
{
class ClockTimer;
}

class StatusIconAnimation
{
public:
    // The envelope, shown in place of a frame during the flash.
    static constexpr int32_t kEnvelope = -1;
    static constexpr double kInterval = 0.6;

    // `show` receives a frame index or kEnvelope. `frameCount` tells how many frames the set
    // has (at least 1); it is asked on every step, since the set may be reloaded meanwhile.
    StatusIconAnimation(std::function<void(int32_t)> show, std::function<int32_t()> frameCount);
    ~StatusIconAnimation();

    void StartRotating();
    // The animation ends at its next tick.
    void StopRotating();
    void ReceivedClipboard();
    // The resting frame; the animation goes on if it is running.
    void ShowResting();
    // Stops the timer and shows the resting frame.
    void Stop();

    bool IsAnimating() const;
    bool IsFlashing() const { return mReceivedClipboard; }

private:
    void Advance();
    void Tick();
    void RestartTimer();

    std::function<void(int32_t)> mShow;
    std::function<int32_t()> mFrameCount;
    int32_t mCurrentIcon = 0;
    bool mStopNow = true;
    bool mReceivedClipboard = false;
    std::unique_ptr<Platform::ClockTimer> mTimer;
};
