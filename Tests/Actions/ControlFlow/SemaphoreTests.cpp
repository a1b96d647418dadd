// The Semaphore action and the engine's named semaphores: macros exclude each other by
// execution group, waiting at Lock without blocking the executor.
#include "Actions/ExecutorFixture.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/ControlFlow/ASemaphore.h"
#include "Actions/Sources/ActionSemaphore.h"
#include "Defines/QVUserNotifications.h"
#include "LogTestSupport.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"

using namespace ExecutorTest;

namespace SemaphoreTests
{
std::unique_ptr<HBaseAction> Semaphore(SemaphoreAction kind, const char* name = "Printer")
{
    auto action = std::make_unique<ASemaphore>();
    action->SetKind(kind);
    action->SetSemaphoreName(QString::fromUtf8(name));
    return action;
}

std::unique_ptr<HBaseAction> Probed(const ProbePtr& probe)
{
    return std::make_unique<ScriptedAction>(probe, Settings{});
}

class SemaphoreRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVUserNotifications::SetPresenterHook(
            [this](QVUserNotificationKind, const QString&, const QString& text) { mShown.append(text); });
    }
    void TearDown() override
    {
        QVUserNotifications::SetPresenterHook({});
        ExecutorFixture::TearDown();
    }

    // Starts a macro of its own (its own execution group) and returns its tracking ID.
    QUuid Start(std::vector<std::unique_ptr<HBaseAction>> actions)
    {
        auto list = std::make_shared<HActionList>();
        for (auto& action : actions)
            list->AppendAction(std::move(action));
        const QUuid tracking = QUuid::createUuid();
        Run(list, tracking);
        return tracking;
    }

    bool Running(const QUuid& tracking) { return HExecuteActionListManager::IsExecuting(tracking); }
    bool Finished()
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 2000);
    }

    QStringList mShown;
};

template <typename... A> std::vector<std::unique_ptr<HBaseAction>> Acts(A&&... actions)
{
    std::vector<std::unique_ptr<HBaseAction>> list;
    (list.push_back(std::forward<A>(actions)), ...);
    return list;
}

TEST(SemaphoreAction, StoredFormsAndPolicies)
{
    const struct
    {
        QVariantMap keys;
        SemaphoreAction kind;
        const char* name;
    } cases[] = {
        {{{"SemaphoreAction", "Unlock"}, {"SemaphoreName", "Door"}}, kSemaphoreUnlock, "Door"},
        {{{"SemaphoreAction", "Reset"}, {"SemaphoreName", "Door"}}, kSemaphoreReset, "Door"},
        // Only the exact names count; a stored action without a name has the empty one.
        {{{"SemaphoreAction", "unlock"}, {"SemaphoreName", "Door"}}, kSemaphoreLock, "Door"},
        {{{"SemaphoreAction", qint64(1)}, {"SemaphoreName", 5}}, kSemaphoreLock, ""},
        {{}, kSemaphoreLock, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.keys).toStdString());
        QVariantMap keys = c.keys;
        keys.insert("MacroActionType", "Semaphore");
        const auto action = Load(keys);
        const auto* semaphore = dynamic_cast<const ASemaphore*>(action.get());
        ASSERT_NE(semaphore, nullptr);
        EXPECT_EQ(semaphore->GetKind(), c.kind);
        EXPECT_EQ(semaphore->GetSemaphoreName(), QString::fromUtf8(c.name));
        QVariantMap saved;
        semaphore->SaveToDictionary(saved);
        EXPECT_EQ(saved.value("SemaphoreAction"), QVariant(kSemaphoreActions.StoredName(c.kind)));
        EXPECT_EQ(saved.value("SemaphoreName"), QVariant(QString::fromUtf8(c.name)));
        // Only a Lock waits (an hour by default) and only an Unlock can fail; a failure stops.
        EXPECT_EQ(semaphore->HasTimeOut(), c.kind == kSemaphoreLock);
        EXPECT_EQ(semaphore->DefaultTimeOutPeriod(), 3600);
        EXPECT_EQ(semaphore->ActionCanFail(), c.kind == kSemaphoreUnlock);
        EXPECT_TRUE(semaphore->DefaultStopOnFailure());
    }
    EXPECT_EQ(ASemaphore().GetSemaphoreName(), QStringLiteral("Semaphore Name"));
}

TEST_F(SemaphoreRun, TheSecondMacroWaitsAtLockUntilTheFirstUnlocks)
{
    auto first = NewProbe(Behaviour::Hang), firstAfter = NewProbe(), second = NewProbe();
    const QUuid a = Start(
        Acts(Semaphore(kSemaphoreLock), Probed(first), Semaphore(kSemaphoreUnlock), Probed(firstAfter)));
    ASSERT_TRUE(TickUntil([&] { return first->started == 1; }));
    const QUuid b = Start(Acts(Semaphore(kSemaphoreLock), Probed(second)));
    Ticks(50);
    EXPECT_EQ(second->started, 0);
    EXPECT_TRUE(Running(b));

    first->released = true;
    ASSERT_TRUE(Finished());
    EXPECT_EQ(second->started, 1);
    EXPECT_EQ(firstAfter->started, 1);
    EXPECT_FALSE(Running(a));
    // The second macro ended holding the semaphore; its end gave it up.
    EXPECT_EQ(mShown, QStringList());
    auto third = NewProbe();
    Start(Acts(Semaphore(kSemaphoreLock), Probed(third)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(third->started, 1);
}

TEST_F(SemaphoreRun, AHoldEndsWithItsExecutionGroup)
{
    auto holder = NewProbe(Behaviour::Hang), waiter = NewProbe(), late = NewProbe();
    const QUuid a = Start(Acts(Semaphore(kSemaphoreLock), Probed(holder)));
    ASSERT_TRUE(TickUntil([&] { return holder->started == 1; }));
    Start(Acts(Semaphore(kSemaphoreLock), Probed(waiter)));
    // The third waits behind the second, which is still waiting.
    Start(Acts(Semaphore(kSemaphoreLock), Probed(late)));
    Ticks(50);
    EXPECT_EQ(waiter->started, 0);

    HExecuteActionListManager::CancelExecution(a);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(holder->aborted, 1);
    EXPECT_EQ(waiter->started, 1);
    EXPECT_EQ(late->started, 1);
}

TEST_F(SemaphoreRun, LockingTwiceNeedsTwoUnlocks)
{
    auto holder = NewProbe(Behaviour::Hang), waiter = NewProbe();
    const QUuid a = Start(Acts(Semaphore(kSemaphoreLock), Semaphore(kSemaphoreLock),
                               Semaphore(kSemaphoreUnlock), Probed(holder)));
    ASSERT_TRUE(TickUntil([&] { return holder->started == 1; }));
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(ActionSemaphore::HoldCount("Printer", Entries().front()->mExecutionGroup), 1);
    Start(Acts(Semaphore(kSemaphoreLock), Probed(waiter)));
    Ticks(50);
    EXPECT_EQ(waiter->started, 0);
    holder->released = true;
    ASSERT_TRUE(Finished());
    EXPECT_FALSE(Running(a));
    EXPECT_EQ(waiter->started, 1);
}

TEST_F(SemaphoreRun, UnlockWithoutAHoldFailsAndStopsTheMacro)
{
    auto holder = NewProbe(Behaviour::Hang), after = NewProbe();
    // Held by another macro, and never by this one.
    Start(Acts(Semaphore(kSemaphoreLock), Probed(holder)));
    ASSERT_TRUE(TickUntil([&] { return holder->started == 1; }));
    const QUuid b = Start(Acts(Semaphore(kSemaphoreUnlock), Probed(after)));
    ASSERT_TRUE(TickUntil([&] { return !Running(b); }));
    EXPECT_EQ(after->started, 0);
    ASSERT_EQ(mShown.size(), 1);
    EXPECT_TRUE(
        mShown[0].contains(QVFormat(qvr::localized("SemaphoreUnlockFailed"), QStringLiteral("Printer"))))
        << mShown[0].toStdString();
    // The holder still holds it.
    EXPECT_EQ(ActionSemaphore::HoldCount("Printer", Entries().front()->mExecutionGroup), 1);
}

TEST_F(SemaphoreRun, DiagnosticsDumpTheTablesAndReportMisuse)
{
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("ActionSemaphore")}});
    auto holder = NewProbe(Behaviour::Hang);
    // Giving back a hold the group never had changes nothing and says so.
    holder->onDo = [] { ActionSemaphore::Unlock(QStringLiteral("Scanner")); };
    Start(Acts(Semaphore(kSemaphoreLock), Probed(holder)));
    ASSERT_TRUE(TickUntil([&] { return holder->started == 1; }));
    const QUuid group = Entries().front()->mExecutionGroup;
    const QString text = group.toString(QUuid::WithoutBraces).toUpper();
    const QStringList lines = log.Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Assertion Failed: HasLock( lockName ),")).size(), 1);
    const QStringList lockExit{QStringLiteral("ActionSemaphore Dump Lock Exit from execution group ") + text,
                               QStringLiteral("gLocks:"),
                               QStringLiteral("  Printer -> 1 {"),
                               QStringLiteral("    ") + text,
                               QStringLiteral("  }"),
                               QStringLiteral("gExecutionGroupLocks:"),
                               QStringLiteral("  ") + text + QStringLiteral(" -> {"),
                               QStringLiteral("    Printer"),
                               QStringLiteral("  }")};
    const qsizetype at = lines.indexOf(lockExit.front());
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.mid(at, lockExit.size()), lockExit);
    EXPECT_TRUE(lines.contains(QStringLiteral("ActionSemaphore Dump Unlock Enter from execution group ") + text));

    // Tables that outlive every execution are reported, then dropped.
    ActionSemaphore::ExecutionGroupAllFinished();
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("ActionSemaphore::ExecutionGroupAllFinished semaphores remain!")));
    EXPECT_EQ(ActionSemaphore::HoldCount(QStringLiteral("Printer"), group), 0);
    holder->released = true;
    ASSERT_TRUE(Finished());
}

TEST_F(SemaphoreRun, ResetCancelsHolderAndWaitersButNotTheResetter)
{
    auto holder = NewProbe(Behaviour::Hang), waiter = NewProbe(), resetter = NewProbe(),
         other = NewProbe(Behaviour::Hang);
    Start(Acts(Semaphore(kSemaphoreLock), Probed(holder)));
    ASSERT_TRUE(TickUntil([&] { return holder->started == 1; }));
    Start(Acts(Semaphore(kSemaphoreLock), Probed(waiter)));
    // A hold on another name is left alone.
    const QUuid elsewhere = Start(Acts(Semaphore(kSemaphoreLock, "Scanner"), Probed(other)));
    ASSERT_TRUE(TickUntil([&] { return other->started == 1; }));
    Start(Acts(Semaphore(kSemaphoreReset), Probed(resetter)));
    ASSERT_TRUE(TickUntil([&] { return resetter->started == 1; }));
    ASSERT_TRUE(TickUntil([&] { return Entries().size() == 1; }));
    EXPECT_TRUE(Running(elsewhere));
    EXPECT_EQ(holder->aborted, 1);
    EXPECT_EQ(waiter->started, 0);

    // The name is free again.
    auto next = NewProbe();
    Start(Acts(Semaphore(kSemaphoreLock), Probed(next)));
    ASSERT_TRUE(TickUntil([&] { return next->started == 1; }));

    // A macro that resets a semaphore it holds cancels itself.
    auto afterOwnReset = NewProbe();
    const QUuid self = Start(
        Acts(Semaphore(kSemaphoreLock, "Own"), Semaphore(kSemaphoreReset, "Own"), Probed(afterOwnReset)));
    ASSERT_TRUE(TickUntil([&] { return !Running(self); }));
    EXPECT_EQ(afterOwnReset->started, 0);
}

TEST_F(SemaphoreRun, NamesAreExpandedEachTimeTheActionRuns)
{
    QVVariables::Start();
    const auto setWho = [](const char* who)
    {
        QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Who"), QString::fromLatin1(who),
                         QStringLiteral("Test"));
    };
    setWho("Ann");
    auto between = NewProbe(), after = NewProbe();
    between->onDo = [&] { setWho("Bob"); };
    const QUuid tracking = Start(Acts(Semaphore(kSemaphoreLock, "Desk %Variable%Who%"), Probed(between),
                                      Semaphore(kSemaphoreUnlock, "Desk %Variable%Who%"), Probed(after)));
    ASSERT_TRUE(TickUntil([&] { return !Running(tracking); }));
    // The lock was taken as "Desk Ann"; the unlock asked for "Desk Bob", which it does not hold.
    EXPECT_EQ(after->started, 0);
    ASSERT_EQ(mShown.size(), 1);
    EXPECT_TRUE(mShown[0].contains(QStringLiteral("Desk Bob"))) << mShown[0].toStdString();
    QVVariables::Finish();
}

} // namespace SemaphoreTests
