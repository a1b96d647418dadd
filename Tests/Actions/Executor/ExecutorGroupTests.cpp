// Execution groups: cancellation kinds, try handling, loop control, return values and their
// rotation, the failure record and progress.
#include "Actions/ExecutorFixture.h"

#include "Defines/VariableInstanceInformation.h"

using namespace ExecutorTest;

using ExecutorGroups = ExecutorFixture;

namespace
{
// A body action that runs `control` the first time it starts and completes afterwards.
ProbePtr ControlOnce(std::function<void()> control)
{
    auto probe = NewProbe();
    probe->onDo = [probe, control = std::move(control)] {
        if (probe->started == 1)
            control();
    };
    return probe;
}
} // namespace

TEST_F(ExecutorGroups, BreakLeavesTheLoopFromInsideANestedBlock)
{
    // loop { if-block { break; never } never-in-body } after-loop
    auto breaking = ControlOnce([] { HExecuteActionListManager::CancelJustThisLoop(); });
    auto neverInBlock = NewProbe();
    auto neverInBody = NewProbe();
    auto block = ListBuilder().Scripted(breaking).Scripted(neverInBlock).Build();
    auto blockProbe = NewProbe();
    auto body = ListBuilder().Add(std::make_unique<NestedListAction>(block, blockProbe)).Scripted(neverInBody).Build();
    auto loopProbe = NewProbe();
    auto after = NewProbe();
    Run(ListBuilder()
            .Add(std::make_unique<NestedListAction>(body, loopProbe, true, 3))
            .Scripted(after)
            .Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 50));
    EXPECT_EQ(breaking->started, 1);
    EXPECT_EQ(neverInBlock->started, 0);
    EXPECT_EQ(neverInBody->started, 0);
    EXPECT_EQ(loopProbe->aborted, 1);
    EXPECT_EQ(blockProbe->aborted, 1);
    EXPECT_EQ(after->started, 1);
}

TEST_F(ExecutorGroups, RetryRestartsTheBodyAfterTheInterActionDelay)
{
    HDelayPreference::Set(HDelayPreference::InterAction, QUuid(), true, 0.1);
    auto first = NewProbe();
    auto retrying = ControlOnce([] { HExecuteActionListManager::RetryThisLoop(); });
    auto tail = NewProbe();
    auto body = ListBuilder().Scripted(first).Scripted(retrying).Scripted(tail).Build();
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(body, NewProbe(), true, 1)).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 5000));
    EXPECT_EQ(first->started, 2);
    EXPECT_EQ(retrying->started, 2);
    EXPECT_EQ(tail->started, 1);
    // The restarted body's first action waited for the delay.
    ASSERT_EQ(first->startTimes.size(), 2u);
    EXPECT_GE(first->startTimes[1] - retrying->startTimes[0], 0.1);
    HDelayPreference::Reset(HDelayPreference::InterAction, QUuid(), true);
}

TEST_F(ExecutorGroups, ContinueEndsTheBodyAndWithoutALoopEndsTheMacro)
{
    auto continuing = NewProbe();
    continuing->onDo = [] { HExecuteActionListManager::ContinueThisLoop(); };
    auto skipped = NewProbe();
    auto body = ListBuilder().Scripted(continuing).Scripted(skipped).Build();
    auto after = NewProbe();
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(body, NewProbe(), true, 3)).Scripted(after).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 50));
    EXPECT_EQ(continuing->started, 3);
    EXPECT_EQ(skipped->started, 0);
    EXPECT_EQ(after->started, 1);

    auto topLevel = NewProbe();
    topLevel->onDo = [] { HExecuteActionListManager::ContinueThisLoop(); };
    auto never = NewProbe();
    Run(ListBuilder().Scripted(topLevel).Scripted(never).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10));
    EXPECT_EQ(never->started, 0);
}

TEST_F(ExecutorGroups, ReturnHandsItsValueToTheSubroutineCall)
{
    auto returning = NewProbe();
    returning->onDo = [] { HExecuteActionListManager::ReturnFromSubroutine(QStringLiteral("42")); };
    auto never = NewProbe();
    auto result = std::make_shared<QString>();
    auto subroutine = ListBuilder().Scripted(returning).Scripted(never).Build();
    auto after = NewProbe();
    const QUuid tracking = QUuid::createUuid();
    Run(ListBuilder().Add(std::make_unique<ScriptedSubroutine>(subroutine, result)).Scripted(after).Build(), tracking);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 50));
    EXPECT_EQ(*result, QStringLiteral("42"));
    EXPECT_EQ(never->started, 0);
    EXPECT_EQ(after->started, 1);
    EXPECT_FALSE(HExecuteActionListManager::GetExecutionResult(tracking).has_value());
}

TEST_F(ExecutorGroups, ResultStaysReadableUntilTheSecondRotation)
{
    auto returning = NewProbe();
    returning->onDo = [] { HExecuteActionListManager::ReturnFromSubroutine(QStringLiteral("done")); };
    auto never = NewProbe();
    const QUuid tracking = QUuid::createUuid();
    // The Return is nested: the whole group ends and the front entry's tracking ID gets it.
    auto nested = ListBuilder().Scripted(returning).Build();
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(nested, NewProbe())).Scripted(never).Build(), tracking);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10));
    EXPECT_EQ(never->started, 0);
    EXPECT_EQ(HExecuteActionListManager::GetExecutionResult(tracking), std::optional<QString>(QStringLiteral("done")));

    // Rotations happen only on ticks; keep something running for two minutes.
    auto keepAlive = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(keepAlive).Build());
    mClock.Advance(61);
    EXPECT_EQ(HExecuteActionListManager::GetExecutionResult(tracking), std::optional<QString>(QStringLiteral("done")));
    mClock.Advance(61);
    EXPECT_FALSE(HExecuteActionListManager::GetExecutionResult(tracking).has_value());
}

TEST_F(ExecutorGroups, FailureInsideTryRunsTheCatchListWithTheFailureText)
{
    auto failing = NewProbe();
    failing->onDo = [] { HExecuteActionListManager::CancelThisExecutionGroup(77, QStringLiteral("it broke")); };
    auto neverInTry = NewProbe();
    auto catching = NewProbe();
    QString resultInCatch;
    catching->onDo = [&] { resultInCatch = HExecuteActionListManager::ExecutingActionResult(); };
    auto tryProbe = NewProbe();
    auto after = NewProbe();
    QString resultAfter;
    after->onDo = [&] { resultAfter = HExecuteActionListManager::ExecutingActionResult(); };
    Run(ListBuilder()
            .Add(std::make_unique<ScriptedTryCatch>(ListBuilder().Scripted(failing).Scripted(neverInTry).Build(),
                                                    ListBuilder().Scripted(catching).Build(), tryProbe))
            .Scripted(after)
            .Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 50));
    EXPECT_EQ(neverInTry->started, 0);
    EXPECT_EQ(tryProbe->aborted, 1); // switched to its catch phase once
    EXPECT_EQ(catching->started, 1);
    EXPECT_EQ(resultInCatch, QStringLiteral("it broke"));
    EXPECT_EQ(after->started, 1);
    EXPECT_EQ(resultAfter, QStringLiteral("OK"));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kLastAbortedActionID), 77);

    // Without a try block the whole group goes, and nothing else.
    auto other = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(other).Build());
    auto stopping = NewProbe();
    stopping->onDo = [] { HExecuteActionListManager::CancelThisExecutionGroup(78, QStringLiteral("stop")); };
    auto never = NewProbe();
    Run(ListBuilder().Scripted(stopping).Scripted(never).Build());
    Ticks(3);
    EXPECT_EQ(never->started, 0);
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_EQ(other->aborted, 0);
}

TEST_F(ExecutorGroups, FailureRecordIsSeenByTheNextActionOnly)
{
    auto failing = NewProbe();
    failing->onDo = [] { HExecuteActionListManager::SetThisExecutionGroupActionFailure(QStringLiteral("soft")); };
    std::vector<QString> seen;
    auto second = NewProbe();
    second->onDo = [&] { seen.push_back(HExecuteActionListManager::ExecutingActionResult()); };
    auto third = NewProbe();
    third->onDo = [&] { seen.push_back(HExecuteActionListManager::ExecutingActionResult()); };
    Run(ListBuilder().Scripted(failing).Scripted(second).Scripted(third).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("soft"), QStringLiteral("OK")}));
    EXPECT_EQ(HExecuteActionListManager::ExecutingActionResult(), QStringLiteral("No Action"));
}

TEST_F(ExecutorGroups, CancelKindsAndProgress)
{
    // Progress of a list of four at its third action is one half.
    auto probes = std::vector<ProbePtr>{NewProbe(), NewProbe(), NewProbe(Behaviour::Hang), NewProbe()};
    ListBuilder builder;
    for (const auto& probe : probes)
        builder.Scripted(probe);
    const QUuid tracking = QUuid::createUuid();
    Run(builder.Build(), tracking);
    EXPECT_EQ(HExecuteActionListManager::ExecutingProgress(tracking), 0.0f);
    Ticks(4);
    EXPECT_EQ(HExecuteActionListManager::ExecutingProgress(tracking), 0.5f);
    EXPECT_EQ(HExecuteActionListManager::ExecutingProgress(QUuid::createUuid()), 1.0f);

    // Cancel all other groups from a step leaves the current group running.
    auto canceller = NewProbe();
    auto afterCancel = NewProbe();
    canceller->onDo = [] { HExecuteActionListManager::CancelAllOtherExecutionGroups(); };
    Run(ListBuilder().Scripted(canceller).Scripted(afterCancel).Build());
    Ticks(3);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting(tracking));
    EXPECT_EQ(probes[2]->aborted, 1);
    EXPECT_EQ(afterCancel->started, 1);

    // A specific instance names its group by the text before the colon.
    auto target = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(target).Build(), tracking);
    Tick();
    const QString instance = HExecutorUUIDText(Entries().back()->mExecutionGroup) + QStringLiteral(":X");
    auto specific = NewProbe();
    specific->onDo = [instance] { HExecuteActionListManager::CancelSpecificMacro(instance); };
    Run(ListBuilder().Scripted(specific).Build());
    Ticks(2);
    EXPECT_EQ(target->aborted, 1);
}

TEST_F(ExecutorGroups, CancelJustThisMacroStopsAtTheCallingExecuteMacro)
{
    // caller: [execute-macro-like container { called: cancel-just-this; never }] after
    auto cancelling = NewProbe();
    cancelling->onDo = [] { HExecuteActionListManager::CancelJustThisMacro(QStringLiteral("just this")); };
    auto never = NewProbe();
    auto called = ListBuilder().Scripted(cancelling).Scripted(never).Build();

    class ExecuteMacroLike : public NestedListAction
    {
    public:
        using NestedListAction::NestedListAction;
        std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<ExecuteMacroLike>(*this); }
        HActionType GetActionType() const override { return HActionType::ExecuteMacro; }
        bool IsLoop() const override { return false; }
    };
    auto after = NewProbe();
    Run(ListBuilder().Add(std::make_unique<ExecuteMacroLike>(called, NewProbe())).Scripted(after).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 20));
    EXPECT_EQ(never->started, 0);
    EXPECT_EQ(after->started, 1);

    // Without a calling Execute Macro the whole execution ends.
    auto alone = NewProbe();
    alone->onDo = [] { HExecuteActionListManager::CancelJustThisMacro(QStringLiteral("just this")); };
    auto notRun = NewProbe();
    Run(ListBuilder().Scripted(alone).Scripted(notRun).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 20));
    EXPECT_EQ(notRun->started, 0);
}

TEST_F(ExecutorGroups, NestedListsShareGroupAndInstanceAndTheTriggerContext)
{
    QUuid outerGroup, outerInstance, innerGroup, innerInstance;
    QString innerTriggerValue, innerMacroName;
    VariableInstanceInformation scope;
    auto outer = NewProbe();
    outer->onDo = [&] {
        outerGroup = HExecuteActionListManager::SafeGetThisExecutionGroup();
        outerInstance = HExecuteActionListManager::SafeGetThisExecutionMacroInstance();
    };
    auto inner = NewProbe();
    inner->onDo = [&] {
        innerGroup = HExecuteActionListManager::SafeGetThisExecutionGroup();
        innerInstance = HExecuteActionListManager::SafeGetThisExecutionMacroInstance();
        innerTriggerValue = HExecuteActionListManager::ExecutingTriggerValue();
        innerMacroName = HExecuteActionListManager::ExecutingMacroName();
        scope = VariableInstanceInformation::FromCurrent();
    };
    auto nested = ListBuilder().Scripted(inner).Build();
    Run(ListBuilder().Scripted(outer).Add(std::make_unique<NestedListAction>(nested, NewProbe())).Build(), QUuid(),
        kDisplayInList, QStringLiteral("Outer"));
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 20));
    EXPECT_FALSE(outerGroup.isNull());
    EXPECT_EQ(innerGroup, outerGroup);
    EXPECT_EQ(innerInstance, outerInstance);
    EXPECT_EQ(innerTriggerValue, QStringLiteral("value"));
    EXPECT_EQ(innerMacroName, QStringLiteral("Outer"));
    // Variables see the running step's scope.
    EXPECT_EQ(scope.Export(), HExecutorUUIDText(outerGroup) + QLatin1Char(':') + HExecutorUUIDText(outerInstance));
    EXPECT_TRUE(HExecuteActionListManager::SafeGetThisExecutionGroup().isNull());
}
