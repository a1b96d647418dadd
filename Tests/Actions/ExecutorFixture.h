// A fixture that drives the executor with the virtual clock, one tick at a time.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "ExecutorTestActions.h"
#include "Defines/QVPreferences.h"
#include "TestSupport.h"

class ExecutorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HExecutorState::Get().ResetForTesting();
        // The debugger is told of every tick: that is the tick counter.
        HExecuteActionListManager::SetMacroDebuggerUpdateHook([this] { ++mTicks; });
        HExecuteActionListManager::SetStatusMenuHook(
            [this](HStatusMenuRequest request) { mStatusRequests.push_back(request); });
    }

    void TearDown() override
    {
        HExecuteActionListManager::CancelAllExecution();
        for (int i = 0; i < 100 && HExecuteActionListManager::IsExecuting(); ++i)
            Tick();
        EXPECT_FALSE(HExecuteActionListManager::IsExecuting());
        HExecuteActionListManager::SetMacroDebuggerUpdateHook({});
        HExecuteActionListManager::SetStatusMenuHook({});
        HExecuteActionListManager::SetMacroDebuggerPauseNewMacrosHook({});
    }

    // Moves the clock on to the executor's next tick and runs it. False when no tick came.
    bool Tick()
    {
        const int before = mTicks;
        for (int step = 0; step < 40 && mTicks == before; ++step)
            mClock.Advance(0.0005);
        return mTicks != before;
    }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }

    // Ticks until the predicate holds (at most `limit` ticks).
    bool TickUntil(const std::function<bool()>& predicate, int limit = 10000)
    {
        for (int i = 0; i < limit && !predicate(); ++i)
            if (!Tick())
                return predicate();
        return predicate();
    }

    // The running entries; the executor must exist.
    static const std::vector<std::unique_ptr<HExecuteActionListEntry>>& Entries()
    {
        return HExecutorState::Get().Executor()->Entries();
    }

    double Now() const { return Platform::Clock::Get().EventTime(); }

    static void Run(const std::shared_ptr<HActionList>& list, const QUuid& tracking = QUuid(),
                    ExecuteActionListDisplay display = kDisplayInList, const QString& name = QStringLiteral("Test"))
    {
        HExecuteActionListManager::PrivateExecute(display, QStringLiteral("Test"), QStringLiteral("Test"),
                                                  QStringLiteral("value"), name, *list, tracking);
    }

    TestSupport::ScopedTestClock mClock;
    int mTicks = 0;
    std::vector<HStatusMenuRequest> mStatusRequests;
};
