// The status item's icon on the test clock: what shows at each 0.6-second tick while macros run,
// when clipboards arrive, and with sets of one or several frames.
#include <gtest/gtest.h>

#include "StatusItem/StatusIconAnimation.h"
#include "TestSupport.h"

namespace
{

class IconRecorder
{
public:
    explicit IconRecorder(int32_t frames)
        : mFrames(frames), mAnimation([this](int32_t frame) { mShown.push_back(frame); }, [this] { return mFrames; })
    {
    }
    StatusIconAnimation& operator*() { return mAnimation; }
    StatusIconAnimation* operator->() { return &mAnimation; }
    // What showed since the last call.
    std::vector<int32_t> Take()
    {
        std::vector<int32_t> shown;
        shown.swap(mShown);
        return shown;
    }

private:
    int32_t mFrames;
    std::vector<int32_t> mShown;
    StatusIconAnimation mAnimation;
};

constexpr int32_t E = StatusIconAnimation::kEnvelope;

struct RotationCase
{
    const char* label;
    int32_t frames;
    std::vector<int32_t> expect; // at once, then one per tick for four ticks
};

TEST(StatusIconAnimationRun, CyclesThroughTheExecutingFrames)
{
    const RotationCase cases[] = {
        {"one-frame set keeps frame 0", 1, {0, 0, 0, 0, 0}},
        {"two frames stay on frame 1", 2, {1, 1, 1, 1, 1}},
        {"four frames cycle 1 to 3", 4, {1, 2, 3, 1, 2}},
    };
    for (const RotationCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestSupport::ScopedTestClock clock;
        IconRecorder icon(c.frames);
        icon->StartRotating();
        for (int tick = 0; tick < 4; ++tick)
            clock.Advance(StatusIconAnimation::kInterval);
        EXPECT_EQ(icon.Take(), c.expect);
        EXPECT_TRUE(icon->IsAnimating());
    }
}

TEST(StatusIconAnimationRun, StoppingEndsAtTheNextTickWithTheRestingFrame)
{
    TestSupport::ScopedTestClock clock;
    IconRecorder icon(3);
    icon->StartRotating();
    clock.Advance(0.3);
    icon->StopRotating();
    EXPECT_EQ(icon.Take(), std::vector<int32_t>({1}));
    clock.Advance(0.3);
    EXPECT_EQ(icon.Take(), std::vector<int32_t>({0}));
    EXPECT_FALSE(icon->IsAnimating());
    clock.Advance(5);
    EXPECT_TRUE(icon.Take().empty());
}

TEST(StatusIconAnimationRun, ClipboardsFlashTheEnvelopeSixTimes)
{
    const std::vector<int32_t> flash = {E, 0, E, 0, E, 0, E, 0, E, 0, E, 0};
    for (const bool running : {false, true})
    {
        SCOPED_TRACE(running ? "while running" : "idle");
        TestSupport::ScopedTestClock clock;
        IconRecorder icon(3);
        if (running)
        {
            icon->StartRotating();
            icon.Take();
        }
        icon->ReceivedClipboard();
        // The envelope at once, then ten ticks, then the eleventh ends the flash at 6.6 s.
        for (int tick = 0; tick < 11; ++tick)
            clock.Advance(StatusIconAnimation::kInterval);
        EXPECT_EQ(icon.Take(), flash);
        EXPECT_FALSE(icon->IsFlashing());
        clock.Advance(StatusIconAnimation::kInterval);
        clock.Advance(StatusIconAnimation::kInterval);
        if (running)
        {
            EXPECT_EQ(icon.Take(), std::vector<int32_t>({1, 2}));
            EXPECT_TRUE(icon->IsAnimating());
        }
        else
        {
            EXPECT_EQ(icon.Take(), std::vector<int32_t>({0}));
            EXPECT_FALSE(icon->IsAnimating());
        }
    }
}

TEST(StatusIconAnimationRun, StopDuringTheFlashShowsTheRestingFrame)
{
    TestSupport::ScopedTestClock clock;
    IconRecorder icon(2);
    icon->ReceivedClipboard();
    clock.Advance(StatusIconAnimation::kInterval);
    icon->Stop();
    EXPECT_FALSE(icon->IsFlashing());
    EXPECT_FALSE(icon->IsAnimating());
    EXPECT_EQ(icon.Take().back(), 0);
}

} // namespace
