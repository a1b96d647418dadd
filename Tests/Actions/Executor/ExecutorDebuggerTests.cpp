// The listed executions as the status menu and the debugger see them, lookups by instance
// text, pausing and stepping, and opening the current action in the editor.

#include "Actions/Executor/HExecutionEntry.h"
#include "Actions/ExecutorFixture.h"
#include "FakeEditor.h"
#include "Macros/MMacro.h"

using namespace ExecutorTest;
using M = HExecuteActionListManager;

namespace
{
QStringList Names(const std::vector<HExecutionEntry>& list)
{
    QStringList names;
    for (const HExecutionEntry& entry : list)
        names << entry.name;
    return names;
}

Settings Described(const char* description)
{
    Settings settings;
    settings.description = QString::fromUtf8(description);
    return settings;
}
} // namespace

using ExecutorDebugger = ExecutorFixture;

TEST_F(ExecutorDebugger, OnlyListedExecutionsAreListedInTheAskedOrder)
{
    auto hang = NewProbe(Behaviour::Hang);
    auto block = ListBuilder().Scripted(hang, Described("inner")).Build();
    Run(ListBuilder().Scripted(hang, Described("b1")).Build(), QUuid(), kDisplayInList, QStringLiteral("b"));
    Run(ListBuilder().Add(std::make_unique<NestedListAction>(block, NewProbe())).Build(), QUuid(), kDisplayInList,
        QStringLiteral("A"));
    Run(ListBuilder().Scripted(hang).Build(), QUuid(), kDisplayInList, QStringLiteral("b"));
    Run(ListBuilder().Scripted(hang).Build(), QUuid(), kDisplayHidden, QStringLiteral("hidden"));
    Run(ListBuilder().Scripted(hang).Build(), QUuid(), kDisplayUnlisted, QStringLiteral("unlisted"));
    Tick();

    const auto byName = M::ExecutingList(kSortByName);
    EXPECT_EQ(Names(byName), (QStringList{"A", "b", "b"}));
    EXPECT_LT(byName[1].order, byName[2].order);
    EXPECT_EQ(Names(M::ExecutingList(kSortByOrder)), (QStringList{"b", "A", "b"}));
    EXPECT_EQ(Names(M::ExecutingList(7)), (QStringList{"b", "A", "b"}));

    // A macro running a nested block is listed once, with the action of each of its entries,
    // and its instance is that of its newest entry.
    const HExecutionEntry& a = byName[0];
    EXPECT_EQ(a.actions, (QStringList{"Group", "inner"}));
    EXPECT_EQ(a.debugState, kDebugStateRunning);
    EXPECT_EQ(byName[1].actions, (QStringList{"b1"}));
    EXPECT_TRUE(a.Instance().startsWith(HExecutorUUIDText(a.executionGroup) + ':'));
    EXPECT_TRUE(M::ValidExecutionGroupInstance(a.executionGroup));

    // Hidden and unlisted executions are never valid targets.
    for (const auto& entry : Entries())
        if (!entry->mDisplayInList && entry->mOwnsExecutionGroup)
        {
            EXPECT_FALSE(M::ValidExecutionGroupInstance(entry->mExecutionGroup));
        }

    // Cancelling through the snapshot drops the execution from the next one at once.
    a.CancelExecutionGroup();
    EXPECT_EQ(Names(M::ExecutingList(kSortByName)), (QStringList{"b", "b"}));
    hang->released = true;
}

// The listed action of an execution is the one it is at now: asked before the first step,
// while an action runs, after the list moved on (past an inactive action) and at its last one.
TEST_F(ExecutorDebugger, ListedActionFollowsTheListAsItAdvances)
{
    auto first = NewProbe(Behaviour::Hang);
    auto last = NewProbe(Behaviour::Hang);
    Settings inactive = Described("skipped");
    inactive.active = false;
    Run(ListBuilder()
            .Scripted(first, Described("first"))
            .Scripted(NewProbe(), inactive)
            .Scripted(last, Described("last"))
            .Build(),
        QUuid(), kDisplayInList, QStringLiteral("Macro"));
    const auto listed = [] { return M::ExecutingList(kSortByOrder).at(0).actions; };

    EXPECT_EQ(listed(), (QStringList{"first"}));
    Tick();
    EXPECT_EQ(listed(), (QStringList{"first"}));
    first->released = true;
    Tick();
    EXPECT_EQ(last->started, 1);
    EXPECT_EQ(listed(), (QStringList{"last"}));
    Tick();
    EXPECT_EQ(listed(), (QStringList{"last"}));
    last->released = true;
    Tick();
    EXPECT_FALSE(M::IsExecuting());
}

TEST_F(ExecutorDebugger, InstanceTextsNameTheGroup)
{
    std::optional<HExecutionEntry> during;
    auto hang = NewProbe(Behaviour::Hang);
    auto probe = NewProbe(Behaviour::Hang);
    probe->onDo = [&] { during = M::EntryForInstance(QStringLiteral("THIS")); };
    Run(ListBuilder().Scripted(hang).Build(), QUuid(), kDisplayInList, QStringLiteral("First"));
    Run(ListBuilder().Scripted(probe).Build(), QUuid(), kDisplayInList, QStringLiteral("Second"));
    Tick();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->name, QStringLiteral("Second"));

    const HExecutionEntry first = M::ExecutingList(kSortByOrder)[0];
    const QString group = HExecutorUUIDText(first.executionGroup);
    struct Case
    {
        QString instance;
        std::optional<QString> name;
    } cases[] = {
        {group + QStringLiteral(":anything"), QStringLiteral("First")},
        {group, QStringLiteral("First")},
        {first.Instance(), QStringLiteral("First")},
        {during->Instance(), QStringLiteral("Second")},
        {QStringLiteral("THIS"), std::nullopt}, // no step runs now
        {QString(), std::nullopt},
        {QStringLiteral(":") + group, std::nullopt},
        {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), std::nullopt},
    };
    for (const Case& c : cases)
    {
        const auto found = M::EntryForInstance(c.instance);
        EXPECT_EQ(found ? std::optional<QString>(found->name) : std::nullopt, c.name) << c.instance.toStdString();
    }
    hang->released = probe->released = true;
}

TEST_F(ExecutorDebugger, NewMacrosStartPausedAndStepIntoRunsExactlyOneAction)
{
    M::SetMacroDebuggerPauseNewMacrosHook([] { return true; });
    auto first = NewProbe();
    auto second = NewProbe();
    Run(ListBuilder().Scripted(first).Scripted(second).Build());
    Ticks(5);
    auto list = M::ExecutingList(kSortByOrder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].debugState, kDebugStatePaused);
    EXPECT_EQ(first->started, 0);

    list[0].SetExecutionDebugState(kDebugStateStepInto);
    Ticks(5);
    EXPECT_EQ(first->started, 1);
    EXPECT_EQ(second->started, 0);
    EXPECT_EQ(M::ExecutingList(kSortByOrder)[0].debugState, kDebugStatePaused);

    list[0].SetExecutionDebugState(kDebugStateRunning);
    ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }, 20));
    EXPECT_EQ(second->started, 1);
}

TEST_F(ExecutorDebugger, PausingEveryGroupButOne)
{
    auto probes = std::vector{NewProbe(), NewProbe(), NewProbe()};
    for (size_t index = 0; index < probes.size(); ++index)
        Run(ListBuilder().Scripted(NewProbe(Behaviour::Hang)).Scripted(probes[index]).Build());
    Tick();
    const auto list = M::ExecutingList(kSortByOrder);
    ASSERT_EQ(list.size(), 3u);
    M::SetExecutionPausedAll(true, list[1].executionGroup);
    std::vector<int32_t> states;
    for (const HExecutionEntry& entry : M::ExecutingList(kSortByOrder))
        states.push_back(entry.debugState);
    EXPECT_EQ(states, (std::vector<int32_t>{kDebugStatePaused, kDebugStateRunning, kDebugStatePaused}));
    M::SetExecutionPausedAll(false, QUuid());
    for (const HExecutionEntry& entry : M::ExecutingList(kSortByOrder))
        EXPECT_EQ(entry.debugState, kDebugStateRunning);
    M::CancelAllExecution();
}

TEST_F(ExecutorDebugger, EditActionOpensTheInnermostMacroOrSelectsTheAction)
{
    FakeEditor editor;
    const TestSupport::ServedOnPrivateBus served(&editor, QStringLiteral("/com/tollmere/quavrel/editor"),
                                                 QStringLiteral("com.tollmere.quavrel.editor"));
    ASSERT_TRUE(served);

    // A list from the command line has no macro: the editor selects the action by its UID.
    auto hang = NewProbe(Behaviour::Hang);
    auto list = ListBuilder().Scripted(hang).Build();
    list->begin()->get()->UseActionUID(31);
    Run(list, QUuid(), kDisplayInList, QStringLiteral("quavrel"));
    // A macro: the editor opens it at its current action.
    MMacro macro;
    macro.SetName(QStringLiteral("Open Me"));
    auto action = std::make_unique<ScriptedAction>(hang, Settings{});
    action->UseActionUID(77);
    macro.AppendAction(std::move(action));
    M::ExecuteMacro(kDisplayInList, macro, QStringLiteral("Test"), QStringLiteral("Test"), QString(), std::nullopt,
                    nullptr, QUuid());
    Tick();
    for (const HExecutionEntry& entry : M::ExecutingList(kSortByOrder))
        entry.EditAction();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return editor.requests.size() >= 2; }));
    EXPECT_EQ(editor.requests,
              (QStringList{QStringLiteral("SelectAction 31"), QStringLiteral("EditMacro %1 77").arg(macro.GetUID())}));

    hang->released = true;
    ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }, 20));
}

TEST_F(ExecutorDebugger, StepOverRunsANestedBlockWholeAndStepOutPausesWhenItEnds)
{
    const auto state = [] { return M::ExecutingList(kSortByOrder).at(0).debugState; };
    const auto group = [] { return M::ExecutingList(kSortByOrder).at(0).executionGroup; };
    M::SetMacroDebuggerPauseNewMacrosHook([] { return true; });

    // Step over: the stepping entry pauses before each of its actions; the block it starts runs
    // through without pausing.
    auto p1 = NewProbe(), block = NewProbe(), n1 = NewProbe(), n2 = NewProbe(), p3 = NewProbe();
    Run(ListBuilder()
            .Scripted(p1)
            .Add(std::make_unique<NestedListAction>(ListBuilder().Scripted(n1).Scripted(n2).Build(), block))
            .Scripted(p3)
            .Build());
    Ticks(3);
    M::SetExecutionDebugState(group(), kDebugStateStepOver);
    Ticks(5);
    EXPECT_EQ(p1->started, 1);
    EXPECT_EQ(block->started, 0);
    EXPECT_EQ(state(), kDebugStatePaused);
    M::SetExecutionDebugState(group(), kDebugStateStepOver);
    Ticks(8);
    EXPECT_EQ(n1->started + n2->started, 2);
    EXPECT_EQ(p3->started, 0);
    EXPECT_EQ(state(), kDebugStatePaused);
    M::CancelAllExecution();
    Tick();

    // Step into enters the block and pauses before its first action; step out runs the rest of
    // the block and pauses the group when the block ends, before the action after it.
    block = NewProbe();
    n1 = NewProbe();
    n2 = NewProbe();
    p3 = NewProbe();
    Run(ListBuilder()
            .Add(std::make_unique<NestedListAction>(ListBuilder().Scripted(n1).Scripted(n2).Build(), block))
            .Scripted(p3)
            .Build());
    Ticks(3);
    M::SetExecutionDebugState(group(), kDebugStateStepInto);
    Ticks(5);
    EXPECT_EQ(block->started, 1);
    EXPECT_EQ(n1->started, 0);
    EXPECT_EQ(state(), kDebugStatePaused);
    M::SetExecutionDebugState(group(), kDebugStateStepOut);
    Ticks(8);
    EXPECT_EQ(n1->started + n2->started, 2);
    EXPECT_EQ(p3->started, 0);
    EXPECT_EQ(state(), kDebugStatePaused);
    M::SetExecutionDebugState(group(), kDebugStateRunning);
    ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }, 20));
    EXPECT_EQ(p3->started, 1);
}

TEST_F(ExecutorDebugger, PausedGroupPollsNothingButStillRunsDebuggerActions)
{
    auto hang = NewProbe(Behaviour::Hang);
    Run(ListBuilder().Scripted(hang).Build());
    Ticks(3);
    M::SetExecutionPausedAll(true, QUuid());
    const int polled = hang->polled;
    hang->released = true;
    Ticks(5);
    EXPECT_EQ(hang->polled, polled);
    EXPECT_TRUE(M::IsExecuting());
    M::CancelAllExecution();
    Tick();

    // A debugger-control action runs although its group is paused; the group pauses again
    // before the action after it.
    M::SetMacroDebuggerPauseNewMacrosHook([] { return true; });
    Settings debugger;
    debugger.type = HActionType::DebuggerAction;
    auto control = NewProbe(), after = NewProbe();
    Run(ListBuilder().Scripted(control, debugger).Scripted(after).Build());
    Ticks(6);
    EXPECT_EQ(control->started, 1);
    EXPECT_EQ(after->started, 0);
    EXPECT_EQ(M::ExecutingList(kSortByOrder).at(0).debugState, kDebugStatePaused);
}
