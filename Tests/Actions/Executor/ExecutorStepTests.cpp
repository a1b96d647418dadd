// The step loop: starting, polling, delays, time-outs, exceptions, the simultaneous limit and
// the life of the executor's timer.
#include "Actions/ExecutorFixture.h"

#include <thread>

#include "LogTestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"

using namespace ExecutorTest;

using ExecutorSteps = ExecutorFixture;

TEST_F(ExecutorSteps, EmptyListStartsNothingAndInactiveListEndsOnFirstTick)
{
    Run(std::make_shared<HActionList>());
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());

    auto probe = NewProbe();
    Settings inactive;
    inactive.active = false;
    const QUuid tracking = QUuid::createUuid();
    Run(ListBuilder().Scripted(probe, inactive).Scripted(probe, inactive).Build(), tracking);
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting(tracking));

    ASSERT_TRUE(Tick());
    EXPECT_EQ(mTicks, 1);
    EXPECT_EQ(probe->started, 0);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting(tracking));
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
}

TEST_F(ExecutorSteps, TimerIsGoneWhenNothingRuns)
{
    auto probe = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(probe).Build());
    EXPECT_EQ(mClock->ArmedTimerCount(), 1u);
    Ticks(3);
    probe->released = true;
    Ticks(2);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
    EXPECT_EQ(mClock->ArmedTimerCount(), 0u);
    const int ticks = mTicks;
    mClock.Advance(1);
    EXPECT_EQ(mTicks, ticks);
    EXPECT_EQ(mStatusRequests.front(), HStatusMenuRequest::StartExecuting);
    EXPECT_EQ(std::count(mStatusRequests.begin(), mStatusRequests.end(), HStatusMenuRequest::StopExecuting), 1);
    EXPECT_EQ(mStatusRequests.back(), HStatusMenuRequest::UpdateCancelMenu);
}

// The executor is gone before the tick's last notifications: a list they start gets a new
// executor, with its own first delay, and is not lost with the old one.
TEST_F(ExecutorSteps, AListStartedAsTheExecutorEndsRunsInTheNextOne)
{
    auto first = NewProbe();
    auto second = NewProbe();
    bool startedSecond = false;
    HExecuteActionListManager::SetMacroDebuggerUpdateHook(
        [&]
        {
            ++mTicks;
            if (!startedSecond && first->started == 1 && !HExecuteActionListManager::IsExecuting())
            {
                startedSecond = true;
                Run(ListBuilder().Scripted(second).Build());
            }
        });
    Run(ListBuilder().Scripted(first).Build());
    ASSERT_TRUE(TickUntil([&] { return startedSecond; }));
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    const double started = Now();
    ASSERT_TRUE(TickUntil([&] { return second->started == 1; }));
    EXPECT_NEAR(second->startTimes.front() - started, 0.01, 1e-6);
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
}

TEST_F(ExecutorSteps, ConsecutiveActionsWithoutDelayStartOnConsecutiveTicks)
{
    auto first = NewProbe();
    auto second = NewProbe();
    auto third = NewProbe();
    Run(ListBuilder().Scripted(first).Scripted(second).Scripted(third).Build());
    Tick();
    EXPECT_EQ(first->started, 1);
    EXPECT_EQ(second->started, 0);
    Tick();
    EXPECT_EQ(second->started, 1);
    Tick();
    EXPECT_EQ(third->started, 1);
    Tick();
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
}

// What happens between ticks (a list started by a trigger, the end of something an action
// waits for) is stepped on the next pass of the main loop, without waiting for the timer; the
// ticks then go on every millisecond from there. An executor's first tick keeps its wait, and
// nothing inside a tick brings another one forward.
TEST_F(ExecutorSteps, WorkArrivingBetweenTicksIsSteppedWithoutWaitingForTheTimer)
{
    auto holder = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(holder).Build());
    HExecuteActionListManager::TickSoon();
    mClock.Advance(0);
    EXPECT_EQ(mTicks, 0) << "the first tick keeps its wait";
    mClock.Advance(0.0099);
    EXPECT_EQ(mTicks, 0);
    mClock.Advance(0.0001);
    ASSERT_EQ(mTicks, 1);
    EXPECT_EQ(holder->started, 1);
    mClock.Advance(0.0003);
    EXPECT_EQ(mTicks, 1);

    // A list started from outside: its first step comes at once.
    auto started = NewProbe();
    const double at = Now();
    Run(ListBuilder().Scripted(started).Build(), QUuid(), kDisplayHidden);
    mClock.Advance(0);
    ASSERT_EQ(mTicks, 2);
    ASSERT_EQ(started->started, 1);
    EXPECT_EQ(started->startTimes.front(), at);
    // The cadence goes on from that tick.
    mClock.Advance(0.0009);
    EXPECT_EQ(mTicks, 2);
    mClock.Advance(0.0001);
    EXPECT_EQ(mTicks, 3);

    // A wait that ends between ticks: the completion is seen and the next action starts at once.
    auto waiting = NewProbe(Behaviour::Hang);
    auto next = NewProbe();
    Run(ListBuilder().Scripted(waiting).Scripted(next).Build(), QUuid(), kDisplayHidden);
    mClock.Advance(0);
    ASSERT_EQ(waiting->started, 1);
    mClock.Advance(0.0004);
    const int ticks = mTicks;
    waiting->released = true;
    HExecuteActionListManager::TickSoon();
    HExecuteActionListManager::TickSoon(); // told twice, one tick
    mClock.Advance(0);
    EXPECT_EQ(mTicks, ticks + 1);
    EXPECT_EQ(next->started, 1);
    EXPECT_EQ(next->startTimes.front(), Now());

    // From inside a tick nothing is brought forward: the next tick comes at its time.
    auto inside = NewProbe();
    inside->onDo = [] { HExecuteActionListManager::TickSoon(); };
    auto after = NewProbe();
    Run(ListBuilder().Scripted(inside).Scripted(after).Build(), QUuid(), kDisplayHidden);
    mClock.Advance(0);
    ASSERT_EQ(inside->started, 1);
    const int afterInside = mTicks;
    mClock.Advance(0);
    EXPECT_EQ(mTicks, afterInside);
    EXPECT_EQ(after->started, 0);
    mClock.Advance(0.001);
    EXPECT_EQ(after->started, 1);
    holder->released = true;
}

// Work an action hands to another thread is seen done as soon as the main loop hears of it: the
// clock never moves here, so only a tick brought forward by the finish can start the next action.
TEST_F(ExecutorSteps, WorkFinishedOnAnotherThreadIsSeenWithoutWaitingForTheTimer)
{
    auto waiting = NewProbe(Behaviour::Hang);
    ThreadFinishedActionToken token;
    std::thread worker;
    waiting->onDo = [&]
    {
        const unsigned long long number = token.Start();
        worker = std::thread([number] { ThreadFinished::Finished(number); });
    };
    waiting->onPoll = [&] { waiting->released = token.IsFinished(); };
    auto next = NewProbe();
    Run(ListBuilder().Scripted(waiting).Scripted(next).Build());
    ASSERT_TRUE(Tick());
    ASSERT_EQ(waiting->started, 1);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            mClock.Advance(0);
            return next->started == 1;
        },
        10));
    worker.join();
}

TEST_F(ExecutorSteps, InterActionDelayIsHonouredAndTimeOutCountsFromTheRealStart)
{
    HDelayPreference::Set(HDelayPreference::InterAction, QUuid(), true, 0.5);
    auto first = NewProbe();
    auto second = NewProbe(Behaviour::Hang);
    auto third = NewProbe();
    Settings timed;
    timed.timeOut = 0.25;
    Run(ListBuilder().Scripted(first).Scripted(second, timed).Scripted(third).Build());

    Tick();
    ASSERT_EQ(first->started, 1);
    Tick(); // the first completes here; the second waits half a second
    const double completed = Now();
    EXPECT_EQ(second->started, 0);
    ASSERT_TRUE(TickUntil([&] { return second->started == 1; }));
    EXPECT_GE(second->startTimes[0], completed + 0.5);
    EXPECT_LT(second->startTimes[0], completed + 0.5 + 0.0015);

    // The time-out runs from the start, not from the end of the delay's wait.
    ASSERT_TRUE(TickUntil([&] { return second->aborted == 1; }));
    EXPECT_GT(Now(), second->startTimes[0] + 0.25);
    EXPECT_LT(Now(), second->startTimes[0] + 0.25 + 0.0015);
    HDelayPreference::Reset(HDelayPreference::InterAction, QUuid(), true);
}

TEST_F(ExecutorSteps, TimeOutWithAndWithoutAbortAndNotify)
{
    struct Case
    {
        bool aborts;
        bool notify;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        SCOPED_TRACE(testing::Message() << "aborts " << c.aborts << " notify " << c.notify);
        ScopedLogPreferences logs({});
        auto hanging = NewProbe(Behaviour::Hang);
        auto next = NewProbe();
        QString resultInNext;
        next->onDo = [&] { resultInNext = HExecuteActionListManager::ExecutingActionResult(); };
        Settings timed;
        timed.timeOut = 1;
        auto list = ListBuilder().Scripted(hanging, timed).Scripted(next).Build();
        list->GetAction(0)->UseActionUID(4242);
        list->GetAction(0)->SetTimeOutAbortsMacro(c.aborts);
        list->GetAction(0)->SetNotifyOnTimeOut(c.notify);
        Run(list);

        ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 3000));
        EXPECT_EQ(hanging->aborted, 1);
        EXPECT_EQ(next->started, c.aborts ? 0 : 1);
        if (!c.aborts)
        {
            EXPECT_TRUE(resultInNext.contains(QStringLiteral("4242"))) << resultInNext.toStdString();
        }
        const QStringList lines = ScopedLogPreferences::Lines();
        const bool notified = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(QStringLiteral("4242")) && !line.contains(QStringLiteral("HExecuteActionListEntry"));
        });
        EXPECT_EQ(notified, c.notify) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ExecutorSteps, ActionAbortedIsCalledExactlyOnceWhenCancelled)
{
    // Running: aborted once, in the tick that removes the entry.
    auto running = NewProbe(Behaviour::Hang);
    const QUuid tracking = QUuid::createUuid();
    Run(ListBuilder().Scripted(running).Build(), tracking);
    Ticks(3);
    HExecuteActionListManager::CancelExecution(tracking);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting(tracking));
    EXPECT_EQ(running->aborted, 0);
    Tick();
    EXPECT_EQ(running->aborted, 1);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
    Ticks(3);
    EXPECT_EQ(running->aborted, 1);

    // Delaying between actions: nothing runs, so nothing is aborted.
    HDelayPreference::Set(HDelayPreference::InterAction, QUuid(), true, 10.0);
    auto first = NewProbe();
    auto held = NewProbe();
    Run(ListBuilder().Scripted(first).Scripted(held).Build(), tracking);
    Ticks(3);
    ASSERT_EQ(first->started, 1);
    ASSERT_EQ(held->started, 0);
    HExecuteActionListManager::CancelAllExecution();
    Tick();
    EXPECT_EQ(first->aborted + held->aborted, 0);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
    HDelayPreference::Reset(HDelayPreference::InterAction, QUuid(), true);

    // A nested list is aborted through its container, once, in the same tick.
    auto container = NewProbe();
    auto inner = NewProbe(Behaviour::Hang);
    auto nested = ListBuilder().Scripted(inner).Build();
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(nested, container)).Build(), tracking);
    Ticks(3);
    ASSERT_EQ(inner->started, 1);
    HExecuteActionListManager::CancelExecution(tracking);
    Tick();
    EXPECT_EQ(container->aborted, 1);
    EXPECT_EQ(inner->aborted, 1);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
}

TEST_F(ExecutorSteps, NestedListTakesItsFirstStepInTheTickItStarts)
{
    auto container = NewProbe();
    auto inner = NewProbe();
    auto nested = ListBuilder().Scripted(inner).Build();
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(nested, container)).Build());
    Tick();
    EXPECT_EQ(container->started, 1);
    EXPECT_EQ(inner->started, 1);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10));
    EXPECT_EQ(inner->aborted, 0);
}

TEST_F(ExecutorSteps, ExceptionsCountAsTheActionsFailure)
{
    ScopedLogPreferences logs({});
    auto throwing = NewProbe(Behaviour::Throw);
    auto next = NewProbe();
    QString resultInNext;
    next->onDo = [&] { resultInNext = HExecuteActionListManager::ExecutingActionResult(); };
    auto list = ListBuilder().Scripted(throwing).Scripted(next).Build();
    list->GetAction(0)->SetStopOnFailure(kStopOnFailureNo);
    list->GetAction(0)->SetNotifyOnFailure(false);
    Run(list);
    Tick();
    EXPECT_EQ(throwing->started, 1);
    Tick();
    EXPECT_EQ(throwing->polled, 0); // failed, never polled
    EXPECT_EQ(next->started, 1);
    EXPECT_EQ(resultInNext, QStringLiteral("scripted exception"));
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Caught std::exception at 1 'scripted exception' while doing action in HExecuteActionListEntry::HandleDoAction()")))
        << lines.join(QLatin1Char('\n')).toStdString();
    Tick();
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());

    // Stopping on failure cancels the group; a throwing poll is a failure too.
    auto pollThrows = NewProbe(Behaviour::ThrowOnPoll);
    auto never = NewProbe();
    auto stopping = ListBuilder().Scripted(pollThrows).Scripted(never).Build();
    stopping->GetAction(0)->SetStopOnFailure(kStopOnFailureYes);
    stopping->GetAction(0)->SetNotifyOnFailure(false);
    Run(stopping);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 10));
    EXPECT_EQ(pollThrows->polled, 1);
    EXPECT_EQ(pollThrows->aborted, 1);
    EXPECT_EQ(never->started, 0);
}

TEST_F(ExecutorSteps, FailedActionIsAbandonedAndTheListGoesOn)
{
    auto failing = NewProbe(Behaviour::Fail);
    auto next = NewProbe();
    Run(ListBuilder().Scripted(failing).Scripted(next).Build());
    Ticks(2);
    EXPECT_EQ(failing->aborted, 1);
    EXPECT_EQ(failing->polled, 0);
    EXPECT_EQ(next->started, 1);
}

TEST_F(ExecutorSteps, MoreThanTheSimultaneousLimitCancelsEverything)
{
    ScopedLogPreferences logs({});
    const uint32_t max = HExecuteActionListManagerExecutor::MaximumSimultaneousMacros();
    EXPECT_EQ(max, 50u);

    // Nested entries count: 25 lists each waiting on a nested list make 50 entries.
    std::vector<ProbePtr> inner;
    for (int i = 0; i < 25; ++i)
    {
        inner.push_back(NewProbe(Behaviour::Hang));
        auto nested = ListBuilder().Scripted(inner.back()).Build();
        Run(ListBuilder().Add(std::make_unique<NestedListAction>(nested, NewProbe())).Build());
    }
    Tick();
    EXPECT_EQ(Entries().size(), 50u);
    EXPECT_FALSE(HExecuteActionListManager::SafeToStartMoreMacros());

    auto last = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(last).Build());
    for (const auto& entry : Entries())
        EXPECT_TRUE(entry->IsCancelled());
    Tick();
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
    EXPECT_EQ(last->started, 0);
    for (const auto& probe : inner)
        EXPECT_EQ(probe->aborted, 1);
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(
        QStringLiteral("More than 50 simultaneous macros - aborting everything")));
}

TEST_F(ExecutorSteps, SafeToStartMoreMacrosThresholds)
{
    EXPECT_TRUE(HExecuteActionListManager::SafeToStartMoreMacros());
    std::vector<ProbePtr> probes;
    auto startOne = [&] {
        probes.push_back(NewProbe(Behaviour::Hang));
        Run(ListBuilder().Scripted(probes.back()).Build());
    };
    for (int i = 0; i < 19; ++i)
        startOne();
    EXPECT_TRUE(HExecuteActionListManager::SafeToStartMoreMacros());
    startOne();
    EXPECT_FALSE(HExecuteActionListManager::SafeToStartMoreMacros());
    HExecuteActionListManager::CancelAllExecution();
    Tick();

    // A small maximum must not wrap around into "always safe".
    QVPreferences::Set(QVPreferences::kMaximumSimultaneousMacrosID, uint32_t(8));
    HExecutorState::Get().ResetForTesting();
    for (int i = 0; i < 4; ++i)
        startOne();
    EXPECT_TRUE(HExecuteActionListManager::SafeToStartMoreMacros());
    startOne();
    EXPECT_FALSE(HExecuteActionListManager::SafeToStartMoreMacros());
    HExecuteActionListManager::CancelAllExecution();
    Tick();
    QVPreferences::Remove(QVPreferences::kMaximumSimultaneousMacrosID);
    HExecutorState::Get().ResetForTesting();
}

TEST_F(ExecutorSteps, PausedGroupDoesNothingUntilContinued)
{
    HExecuteActionListManager::SetMacroDebuggerPauseNewMacrosHook([] { return true; });
    auto first = NewProbe();
    auto second = NewProbe();
    Run(ListBuilder().Scripted(first).Scripted(second).Build());
    Ticks(5);
    EXPECT_EQ(first->started, 0);

    // Step into runs exactly the first action and pauses before the second.
    const QUuid group = Entries().front()->mExecutionGroup;
    HExecuteActionListManager::SetExecutionDebugState(group, kDebugStateStepInto);
    Ticks(5);
    EXPECT_EQ(first->started, 1);
    EXPECT_EQ(second->started, 0);
    HExecuteActionListManager::SetExecutionDebugState(group, kDebugStateRunning);
    Ticks(2);
    EXPECT_EQ(second->started, 1);
}
