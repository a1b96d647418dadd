// The executing context and the execution parameters: readable only while a step runs, shared
// by the whole execution group, gone with it.
#include "Actions/ExecutorFixture.h"

using namespace ExecutorTest;
using M = HExecuteActionListManager;

using ExecutorContext = ExecutorFixture;

TEST_F(ExecutorContext, OutsideAStepTheContextIsEmpty)
{
    const QVariantMap parameters = M::GetExecutingParameters();
    ASSERT_EQ(parameters.size(), 18);
    ASSERT_EQ(M::ExecutingParametersKeys().size(), 18);
    for (const QString& key : M::ExecutingParametersKeys())
    {
        ASSERT_TRUE(parameters.contains(key)) << key.toStdString();
        ASSERT_EQ(parameters.value(key).typeId(), QMetaType::QString) << key.toStdString();
        const QString expected = key == QLatin1String("TriggerTime")    ? QStringLiteral("978307200")
                                 : key == QLatin1String("ActionResult") ? QStringLiteral("No Action")
                                                                        : QString();
        EXPECT_EQ(parameters.value(key).toString(), expected) << key.toStdString();
    }

    // Running something does not change that outside its steps.
    auto hang = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(hang).Build());
    Tick();
    ASSERT_EQ(hang->started, 1);
    EXPECT_EQ(M::ExecutingMacroName(), QString());
    EXPECT_TRUE(M::SafeGetThisExecutionGroup().isNull());
    // Without a step and without a group, nothing is stored anywhere.
    M::SetExecutingPromptWithListText(QStringLiteral("lost"));
    EXPECT_TRUE(HExecutorState::Get().mParameters.isEmpty());
    hang->released = true;
}

TEST_F(ExecutorContext, ParametersAreSharedByTheGroupAndGoWithIt)
{
    QString afterBlock, windowAfterRemoval;
    QVariantMap during;
    auto setting = NewProbe();
    setting->onDo = [] {
        M::SetExecutingPromptWithListText(QStringLiteral("chosen"));
        M::SetExecutingLastWindowID(-12);
    };
    auto block = ListBuilder().Scripted(setting).Build();
    auto reading = NewProbe();
    reading->onDo = [&] {
        afterBlock = M::ExecutingPromptWithListText();
        during = M::GetExecutingParameters();
        M::SetExecutingLastWindowID(std::nullopt);
        windowAfterRemoval = M::ExecutingLastWindowID();
    };
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(block, NewProbe())).Scripted(reading).Build(), QUuid(),
        kDisplayInList, QStringLiteral("Context"));
    const double triggered = Platform::Clock::Get().AbsoluteTime();
    ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }, 50));

    EXPECT_EQ(afterBlock, QStringLiteral("chosen"));
    EXPECT_EQ(during.value(QStringLiteral("PromptWithListText")).toString(), QStringLiteral("chosen"));
    EXPECT_EQ(during.value(QStringLiteral("LastWindowID")).toString(), QStringLiteral("-12"));
    EXPECT_EQ(during.value(QStringLiteral("MacroName")).toString(), QStringLiteral("Context"));
    EXPECT_EQ(during.value(QStringLiteral("ThisMacroName")).toString(), QStringLiteral("Context"));
    // Lists have no UID.
    EXPECT_EQ(during.value(QStringLiteral("MacroUUID")).toString(), QString());
    EXPECT_EQ(during.value(QStringLiteral("ThisMacroUUID")).toString(), QString());
    EXPECT_EQ(during.value(QStringLiteral("TriggerValue")).toString(), QStringLiteral("value"));
    EXPECT_EQ(during.value(QStringLiteral("ActionResult")).toString(), QStringLiteral("OK"));
    EXPECT_NEAR(during.value(QStringLiteral("TriggerTime")).toString().toDouble(), triggered + 978307200.0, 0.01);
    EXPECT_EQ(windowAfterRemoval, QString());
    EXPECT_TRUE(HExecutorState::Get().mParameters.isEmpty());
}

TEST_F(ExecutorContext, AnExplicitGroupMustBeAListedExecution)
{
    auto listed = NewProbe(Behaviour::Hang);
    QUuid listedGroup;
    listed->onDo = [&] { listedGroup = M::SafeGetThisExecutionGroup(); };
    auto hidden = NewProbe(Behaviour::Hang);
    QUuid hiddenGroup;
    hidden->onDo = [&] { hiddenGroup = M::SafeGetThisExecutionGroup(); };
    QString seen;
    listed->onPoll = [&] { seen = M::ExecutingLastWindowID(); };
    Run(ListBuilder().Scripted(listed).Build());
    Run(ListBuilder().Scripted(hidden).Build(), QUuid(), kDisplayHidden);
    Tick();
    ASSERT_FALSE(listedGroup.isNull());
    ASSERT_FALSE(hiddenGroup.isNull());

    // A window reporting its number from outside any step names its execution.
    M::SetExecutingLastWindowID(7, hiddenGroup);
    EXPECT_FALSE(HExecutorState::Get().mParameters.contains(hiddenGroup));
    M::SetExecutingLastWindowID(7, listedGroup);
    Tick();
    EXPECT_EQ(seen, QStringLiteral("7"));
    listed->released = hidden->released = true;
}
