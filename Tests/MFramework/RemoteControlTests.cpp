// The input simulation's event sequences, exactly as posted: keystrokes in every press kind
// with the modifiers walked in their fixed order, held keys and their release when the group
// ends, mouse click states, drags, scroll pieces, hardware keys and the end of everything.
#include <gtest/gtest.h>

#include "RemoteControlFixture.h"

namespace
{

constexpr uint32_t kShiftCommand = 0x300;
constexpr uint16_t kKeyA = 0;
constexpr uint16_t kKeyS = 1;

using Strings = QStringList;

TEST_F(RemoteControlTest, KeystrokesInEachPressKindPostTheirModifiersInFixedOrder)
{
    struct Case
    {
        RemoteControlPress press;
        Strings events;
        size_t recordsLeft;
    };
    const Case cases[] = {
        {PressAndRelease,
         {"down 56 [20000]", "down 55 [120000]", "down 0 [120000]", "up 0 [120000]", "up 56 [100000]",
          "up 55 [0]"},
         0},
        {PressAndHold, {"down 56 [20000]", "down 55 [120000]", "down 0 [120000]"}, 3},
        // Letting go lets go of the keystroke's modifiers too, Shift before Command.
        {Release, {"up 0 [120000]", "up 56 [100000]", "up 55 [0]"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(RemoteControlPressName(c.press).toStdString());
        const auto token = NewToken();
        UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, kShiftCommand, kKeyA, c.press, false,
                                            token);
        ASSERT_TRUE(Finish(token));
        EXPECT_EQ(Take(), c.events);
        EXPECT_EQ(UCGRemoteControl::PressedKeyCount(mGroup), c.recordsLeft);
    }
    // The caller's token finishes when the keystroke's delay is over, not when it is posted.
    const auto waited = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, QUuid(), false, 0x100, kKeyA, PressAndRelease, false, waited);
    ASSERT_TRUE(Drive([&] { return !mSink->Events().empty(); }));
    EXPECT_FALSE(Drive([&] { return ThreadFinished::IsFinished(waited); }, 0.14));
    EXPECT_TRUE(Finish(waited, 0.02));
    Take();

    // Command keystrokes wait the Command delay, and not on the arrow keys.
    mDelayKinds.clear();
    for (const uint16_t key : {uint16_t(kKeyA), uint16_t(123)})
    {
        const auto token = NewToken();
        UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0x100, key, PressAndRelease, false, token);
        ASSERT_TRUE(Finish(token));
    }
    EXPECT_EQ(mDelayKinds,
              (std::vector<int32_t>{UCGRemoteControl::kDelayCommandKey, UCGRemoteControl::kDelayNormalKey}));
}

TEST_F(RemoteControlTest, HeldKeysArePressedAgainAndReleaseAllSparesRepeatingKeys)
{
    // The user holds A and S.
    mSink->SetKeyDown(kKeyA, true);
    mSink->SetKeyDown(kKeyS, true);
    auto token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, QUuid(), false, 0, kKeyA, PressAndRelease, false, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"up 0 [0]", "down 0 [0]", "up 0 [0]"}));

    mSink->SetKeyDown(kKeyA, true);
    UCGRemoteControl::AddKeyCodeIsRepeating(kKeyS);
    token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, QUuid(), false, 0, kKeyA, PressAndRelease, true, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"up 0 [0]", "down 0 [0]", "up 0 [0]"}));

    UCGRemoteControl::RemoveKeyCodeIsRepeating(kKeyS);
    token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, QUuid(), false, 0, kKeyA, PressAndRelease, true, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"up 1 [0]", "down 0 [0]", "up 0 [0]"}));
    // Without a group nothing is remembered, so nothing is released later.
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(), 0u);
}

TEST_F(RemoteControlTest, TheEndOfAGroupReleasesWhatItHeldAndOnlyThat)
{
    const QUuid other = QUuid::createUuid();
    auto token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0x200, kKeyA, PressAndHold, false, token);
    ASSERT_TRUE(Finish(token));
    // The click carries the held Shift, so it leaves it alone.
    token = NewToken();
    UCGRemoteControl::PostMouse(mFront, mGroup, 0x200, {10, 20}, {10, 20}, true, 1, 1, true, token);
    ASSERT_TRUE(Finish(token));
    UCGRemoteControl::PostHardwareNXKeystroke(mFront, other, 0, 0, PressAndHold);
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(mGroup), 3u);
    Take();

    UCGRemoteControl::ExecutionGroupFinished(mGroup);
    EXPECT_EQ(Take(), (Strings{"up 56 [0]", "up 0 [0]", "mouseup 1 (10,20) click 1 [0]"}));
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(mGroup), 0u);
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(other), 1u);

    // Pressing the key again in another group takes the record over.
    token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0, kKeyS, PressAndHold, false, token);
    ASSERT_TRUE(Finish(token));
    token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, other, false, 0, kKeyS, PressAndHold, false, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(mGroup), 0u);
    Take();
    UCGRemoteControl::ExecutionGroupAllFinished();
    EXPECT_EQ(Take(), (Strings{"system 00000b00 [0]", "up 1 [0]"}));
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(), 0u);
}

TEST_F(RemoteControlTest, RepeatingKeysRepeatAfterTheSystemDelayUntilReleased)
{
    auto token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0, kKeyA, PressAndRepeat, false, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"down 0 [0]"}));
    // 0.66 s before the first repeat, then one every 0.04 s.
    mClock.Advance(0.6);
    EXPECT_TRUE(Take().isEmpty());
    mClock.Advance(0.08);
    EXPECT_EQ(Take(), (Strings{"down 0 [0] repeat"}));
    mClock.Advance(0.2);
    EXPECT_EQ(Take().size(), 5);
    token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0, kKeyA, Release, false, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"up 0 [0]"}));
    mClock.Advance(1);
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(RemoteControlTest, ModifiersAloneAreHeldForTheirDelayThenReleased)
{
    auto token = NewToken();
    UCGRemoteControl::SimulateModifiers(mFront, mGroup, 0xA00, PressAndRelease, token);
    ASSERT_TRUE(Drive([&] { return mSink->Events().size() == 2; }));
    EXPECT_EQ(Take(), (Strings{"down 56 [20000]", "down 58 [a0000]"}));
    mClock.Advance(0.1);
    EXPECT_TRUE(Take().isEmpty());
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"up 56 [80000]", "up 58 [0]"}));

    token = NewToken();
    UCGRemoteControl::SimulateModifiers(mFront, mGroup, 0x100, PressAndHold, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"down 55 [100000]"}));
    token = NewToken();
    UCGRemoteControl::SimulateModifiers(mFront, mGroup, 0x100, Release, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"up 55 [0]"}));
}

TEST_F(RemoteControlTest, ClicksPostTheirClickStatesAndMoveBack)
{
    mSink->SetPointerLocation({5, 6});
    struct Case
    {
        int clicks;
        bool move;
        bool hold;
        Strings events;
    };
    const Case cases[] = {
        {2,
         true,
         false,
         {"move (100,200)", "mousedown 0 (100,200) click 1 [0]", "mouseup 0 (100,200) click 1 [0]",
          "mousedown 0 (100,200) click 2 [0]", "mouseup 0 (100,200) click 2 [0]"}},
        {3,
         true,
         false,
         {"move (100,200)", "mousedown 0 (100,200) click 1 [0]", "mouseup 0 (100,200) click 1 [0]",
          "mousedown 0 (100,200) click 2 [0]", "mouseup 0 (100,200) click 2 [0]",
          "mousedown 0 (100,200) click 3 [0]", "mouseup 0 (100,200) click 3 [0]"}},
        // Without moving, the pointer goes back where it was.
        {1,
         false,
         false,
         {"mousedown 0 (100,200) click 1 [0]", "mouseup 0 (100,200) click 1 [0]", "move (5,6)"}},
        // Held: the button stays down until the group ends.
        {1, true, true, {"move (100,200)", "mousedown 0 (100,200) click 1 [0]"}},
        // Release only, where the pointer is.
        {-1, false, false, {"mouseup 0 (5,6) click 1 [0]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicks);
        const auto token = NewToken();
        UCGRemoteControl::PostMouse(mFront, mGroup, 0, {100, 200}, {100, 200}, c.move, c.clicks, 0, c.hold,
                                    token);
        ASSERT_TRUE(Finish(token));
        EXPECT_EQ(Take(), c.events);
        mSink->SetPointerLocation({5, 6});
    }
    EXPECT_EQ(UCGRemoteControl::PressedKeyCount(), 0u);
}

TEST_F(RemoteControlTest, ClicksGoOnOnlyOnceTheSessionHasTakenInTheRelease)
{
    // A double click: the second press waits; a click that puts the pointer back: the move waits.
    struct Case
    {
        bool move;
        int clicks;
        Strings held;
        Strings after;
    };
    const Case cases[] = {
        {true,
         2,
         {"move (100,200)", "mousedown 0 (100,200) click 1 [0]", "mouseup 0 (100,200) click 1 [0]"},
         {"mousedown 0 (100,200) click 2 [0]", "mouseup 0 (100,200) click 2 [0]"}},
        {false, 1, {"mousedown 0 (100,200) click 1 [0]", "mouseup 0 (100,200) click 1 [0]"}, {"move (5,6)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicks);
        mSink->SetPointerLocation({5, 6});
        mSink->SetMouseButtonsDown(1);
        const auto token = NewToken();
        UCGRemoteControl::PostMouse(mFront, mGroup, 0, {100, 200}, {100, 200}, c.move, c.clicks, 0, false,
                                    token);
        ASSERT_TRUE(Drive([&] { return mSink->Events().size() == size_t(c.held.size()); }));
        mClock.Advance(0.5);
        TestSupport::RunPendingEvents();
        EXPECT_EQ(Take(), c.held);
        EXPECT_FALSE(ThreadFinished::IsFinished(token));
        mSink->SetMouseButtonsDown(0);
        ASSERT_TRUE(Finish(token));
        EXPECT_EQ(Take(), c.after);
    }
    // A button the user holds holds the click up for a while only.
    mSink->SetMouseButtonsDown(1);
    const auto token = NewToken();
    UCGRemoteControl::PostMouse(mFront, mGroup, 0, {100, 200}, {100, 200}, true, 3, 0, false, token);
    ASSERT_TRUE(Finish(token, 10));
    EXPECT_EQ(Take().filter(QStringLiteral("mousedown")).size(), 3);
    mSink->SetMouseButtonsDown(0);
}

TEST_F(RemoteControlTest, DragsWaitTheDragDelayAndCarryTheModifiers)
{
    const auto token = NewToken();
    UCGRemoteControl::PostMouse(mFront, mGroup, 0x200, {10, 10}, {300, 40}, true, 1, 0, false, token);
    ASSERT_TRUE(Drive([&] { return mSink->Events().size() == 3; }));
    EXPECT_EQ(Take(), (Strings{"move (10,10)", "down 56 [20000]", "mousedown 0 (10,10) click 1 [20000]"}));
    mClock.Advance(0.45);
    EXPECT_TRUE(Take().isEmpty());
    ASSERT_TRUE(Drive([&] { return mSink->Events().size() == 1; }));
    EXPECT_EQ(Take(), (Strings{"drag 0 (300,40) [20000]"}));
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(Take(), (Strings{"mouseup 0 (300,40) click 1 [20000]", "up 56 [0]"}));
    EXPECT_NE(std::find(mDelayKinds.begin(), mDelayKinds.end(), UCGRemoteControl::kDelayDrag),
              mDelayKinds.end());
}

TEST_F(RemoteControlTest, ScrollsComeInPiecesOfAtMostTenAndAreCapped)
{
    struct Case
    {
        bool vertical;
        int amount;
        Strings events;
    };
    const Case cases[] = {
        {true, 25, {"scroll 10", "scroll 8", "scroll 7"}},
        {true, -3, {"scroll -3"}},
        {false, 25, {"scroll 0,10", "scroll 0,8", "scroll 0,7"}},
        {true, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        const auto token = NewToken();
        UCGRemoteControl::PostScrollWheel(mFront, c.vertical, c.amount, token);
        ASSERT_TRUE(Finish(token));
        EXPECT_EQ(Take(), c.events);
    }
    const auto token = NewToken();
    UCGRemoteControl::PostScrollWheel(mFront, true, 5000, token);
    ASSERT_TRUE(Finish(token));
    int total = 0;
    for (const auto& posted : mSink->Events())
        total += posted.event.wheel1;
    EXPECT_EQ(total, 1000);
}

TEST_F(RemoteControlTest, HardwareKeysAndTheHooksAroundAKeystroke)
{
    UCGRemoteControl::PostHardwareKeystroke(mFront, mGroup, 0, kHardwareKeyMute);
    UCGRemoteControl::PostHardwareKeystroke(mFront, mGroup, 0, kHardwareKeyBrightnessDown);
    UCGRemoteControl::PostHardwareKeystroke(mFront, mGroup, 0, 9);
    EXPECT_EQ(Take(), (Strings{"system 00070a00 [0]", "system 00070b00 [0]", "system 00030a00 [0]",
                               "system 00030b00 [0]"}));

    std::vector<QString> calls;
    UCGRemoteControl::SetTypedStringZapHook([&](const QString& reason) { calls.push_back("zap " + reason); });
    UCGRemoteControl::SetHotKeyHooks(
        [&](uint32_t modifiers, uint32_t keyCode)
        {
            calls.push_back(QStringLiteral("disable %1 %2").arg(modifiers, 0, 16).arg(keyCode));
            return int64_t(7);
        },
        [&](int64_t key, int64_t nanoseconds)
        { calls.push_back(QStringLiteral("reenable %1 %2").arg(key).arg(nanoseconds)); });
    const auto token = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, QUuid(), false, 0x900, 3, PressAndRelease, false, token);
    ASSERT_TRUE(Finish(token));
    EXPECT_EQ(calls,
              (std::vector<QString>{"zap Simulated Keystroke", "disable 900 3", "reenable 7 200000000"}));
}

TEST_F(RemoteControlTest, AbandoningFinishesEveryTokenAndDropsLaterSteps)
{
    const auto keystroke = NewToken();
    const auto drag = NewToken();
    const auto modifiers = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0x100, kKeyA, PressAndRelease, false,
                                        keystroke);
    UCGRemoteControl::PostMouse(mFront, mGroup, 0, {1, 1}, {50, 50}, true, 1, 0, false, drag);
    UCGRemoteControl::SimulateModifiers(mFront, mGroup, 0x200, PressAndHold, modifiers);
    mClock.Advance(0.001);
    UCGRemoteControl::AbandonAll();
    EXPECT_FALSE(UCGRemoteControl::IsBusy());
    TestSupport::RunPendingEvents();
    for (const auto token : {keystroke, drag, modifiers})
        EXPECT_TRUE(ThreadFinished::IsFinished(token));
    mSink->Clear();

    const auto late = NewToken();
    UCGRemoteControl::SimulateKeystroke(mFront, mGroup, false, 0, kKeyA, PressAndRelease, false, late);
    TestSupport::RunPendingEvents();
    EXPECT_TRUE(ThreadFinished::IsFinished(late));
    mClock.Advance(0.01);
    EXPECT_TRUE(mSink->Events().empty());
}

// A keystroke's delay runs from its key, not from the end of the work its step does after the
// key: typed one after another, keys keep the pace the delay sets however long posting takes.
TEST_F(RemoteControlTest, KeystrokesArePacedFromKeyToKey)
{
    constexpr double kWork = 0.0004, kDelay = 0.002, kStep = 0.0001;
    UCGRemoteControl::SetDelayHook(
        [this](int32_t kind, const QUuid&)
        {
            // Asked for at the end of the step, after its keys went out.
            mClock.Advance(kWork);
            return kind == UCGRemoteControl::kDelayNormalKey ? kDelay : 0.0;
        });
    for (int key = 0; key < 3; ++key)
    {
        SCOPED_TRACE(key);
        const auto token = NewToken();
        const double posted = mClock->EventTime();
        UCGRemoteControl::SimulateKeystroke(mFront, QUuid(), false, 0, kKeyA, PressAndRelease, false, token);
        EXPECT_EQ(Take(), (Strings{"down 0 [0]", "up 0 [0]"}));
        while (!ThreadFinished::IsFinished(token) && mClock->EventTime() < posted + 1)
        {
            mClock.Advance(kStep);
            TestSupport::RunPendingEvents();
        }
        EXPECT_NEAR(mClock->EventTime() - posted, kDelay, kStep * 1.5);
    }
}

} // namespace
