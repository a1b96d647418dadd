// Delay preferences: defaults, names, engine preferences and per-instance overrides.
#include "Actions/ExecutorFixture.h"

#include "Actions/Executor/HDelayPreference.h"
#include "Platform/Platform.h"

using namespace ExecutorTest;

TEST(HDelayPreference, NamesDefaultsAndKeys)
{
    struct Case
    {
        int32_t kind;
        const char* name;
        const char* key;
        double seconds;
    };
    const Case cases[] = {
        {0, "Copy/Paste", "ClipboardDelay", 0.2},
        {1, "Simulate Normal Keystroke", "SimulateKeystrokeDelay", 0.001},
        {2, "Simulate Command Keystroke", "SimulateKeystrokeCommandKeyDelay", 0.15},
        {3, "Simulate Modifiers", "SimulateKeystrokeModifiersKeyDelay", 0.15},
        {4, "Simulate Dead Key", "SimulateKeystrokeDeadKeyDelay", 0.03},
        {5, "Between Actions", "InterActionDelay", 0},
        {7, "Large Text Display", "DisplayLargeTextDisplayPeriod", 5},
        {-1, "Copy/Paste", "ClipboardDelay", 0.2},
        {8, "Copy/Paste", "ClipboardDelay", 0.2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(HDelayPreference::Name(c.kind), QString::fromUtf8(c.name));
        EXPECT_EQ(HDelayPreference::PreferenceKey(c.kind), QString::fromUtf8(c.key));
        EXPECT_DOUBLE_EQ(HDelayPreference::GetDefault(c.kind), c.seconds);
        EXPECT_DOUBLE_EQ(HDelayPreference::Get(c.kind, QUuid()), c.seconds);
    }
    EXPECT_EQ(HDelayPreference::Name(HDelayPreference::Drag), QStringLiteral("Drag"));
    const double interval = Platform::DoubleClickInterval();
    Platform::SetDoubleClickInterval(0.5);
    EXPECT_DOUBLE_EQ(HDelayPreference::GetDefault(HDelayPreference::Drag), 0.6);
    Platform::SetDoubleClickInterval(interval);
}

TEST(HDelayPreference, KeystrokeKinds)
{
    HDelayPreference::Set(HDelayPreference::SimulateKeystrokeNormalKey, QUuid(), true, 1);
    HDelayPreference::Set(HDelayPreference::SimulateKeystrokeCommandKey, QUuid(), true, 2);
    HDelayPreference::Set(HDelayPreference::SimulateKeystrokeDeadKey, QUuid(), true, 4);
    constexpr uint32_t command = 0x100;
    EXPECT_EQ(HDelayPreference::GetSimulateKeystrokeDelay(QUuid(), false, command, 123), 1); // command-left arrow
    EXPECT_EQ(HDelayPreference::GetSimulateKeystrokeDelay(QUuid(), false, command, 126), 1);
    EXPECT_EQ(HDelayPreference::GetSimulateKeystrokeDelay(QUuid(), false, command, 0), 2); // command-A
    EXPECT_EQ(HDelayPreference::GetSimulateKeystrokeDelay(QUuid(), false, 0, 0), 1);
    EXPECT_EQ(HDelayPreference::GetSimulateKeystrokeDelay(QUuid(), true, command, 0), 4);
    for (int32_t kind : {1, 2, 4})
        HDelayPreference::Reset(kind, QUuid(), true);
    EXPECT_DOUBLE_EQ(HDelayPreference::Get(HDelayPreference::SimulateKeystrokeCommandKey, QUuid()), 0.15);
}

using HDelayPreferenceOverrides = ExecutorFixture;

TEST_F(HDelayPreferenceOverrides, InstanceOverrideAppliesToNestedBlocksAndEndsWithTheInstance)
{
    // set 1 s for this instance; a; nested { b; c }; d
    QUuid group;
    auto setter = NewProbe();
    setter->onDo = [&] {
        group = HExecuteActionListManager::GetThisExecutionGroup();
        HDelayPreference::Set(HDelayPreference::InterAction, group, false, 1);
    };
    auto a = NewProbe();
    auto b = NewProbe();
    auto c = NewProbe();
    auto d = NewProbe();
    double seenInside = -1;
    c->onDo = [&] { seenInside = HDelayPreference::Get(HDelayPreference::InterAction, group); };
    auto nested = ListBuilder().Scripted(b).Scripted(c).Build();
    Run(ListBuilder().Scripted(setter).Scripted(a).Add(std::make_unique<NestedListAction>(nested, NewProbe())).Scripted(d).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10000));
    EXPECT_EQ(seenInside, 1);
    EXPECT_GE(a->startTimes[0] - setter->startTimes[0], 1.0);
    EXPECT_GE(c->startTimes[0] - b->startTimes[0], 1.0);
    // The preference itself was never touched, and the override went with the entry.
    EXPECT_EQ(HDelayPreference::Get(HDelayPreference::InterAction, group), 0);
    EXPECT_EQ(HExecutorState::Get().mEntriesWithDelayOverrides, 0);

    // A reset override falls back to the preference.
    auto resetter = NewProbe();
    auto e = NewProbe();
    auto f = NewProbe();
    resetter->onDo = [&] {
        const QUuid g = HExecuteActionListManager::GetThisExecutionGroup();
        HDelayPreference::Set(HDelayPreference::InterAction, g, false, 1);
        HDelayPreference::Reset(HDelayPreference::InterAction, g, false);
    };
    Run(ListBuilder().Scripted(resetter).Scripted(e).Scripted(f).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10));
    EXPECT_LT(f->startTimes[0] - resetter->startTimes[0], 0.01);
}
