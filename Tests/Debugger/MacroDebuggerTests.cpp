// The macro debugger and its window, driven through the executor on the test clock: what
// starting and stopping debugging pauses and resumes, how refreshes fold together, and what the
// rows show and do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include "Actions/ExecutorFixture.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Debugger/MacroDebugger.h"
#include "Debugger/MacroDebuggerViewListItemController.h"
#include "Debugger/MacroDebuggerWindowController.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/QVIconRegistry.h"
#include "Platform/Clock.h"
#include "StatusItem/StatusItemController.h"
#include "TestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/ViewList.h"

using namespace ExecutorTest;
using M = HExecuteActionListManager;

namespace
{
class MacroDebuggerTest : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVLayoutLoader::InstallToolkitClasses();
        MacroDebugger::InstallHooks();
        // The window is looked at on the offscreen platform here.
        MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(true);
        // The fixture counts ticks through the debugger's update hook; the debugger hears them too.
        M::SetMacroDebuggerUpdateHook([this] {
            ++mTicks;
            MacroDebugger::Update();
        });
        QVPreferences::Remove(QVPreferences::kNewMacrosPausedID);
        QVPreferences::Remove(QVPreferences::kDebugDisplayVariablesID);
        QVVariables::Start();
    }

    void TearDown() override
    {
        MacroDebugger::StopDebugging();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExecutorFixture::TearDown();
        MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(false);
        QVVariables::SetIsDebuggingHook({});
        QVVariables::SetNoteVariableAccessedHook({});
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }

    // Starts a macro whose one action waits until its probe is released.
    ProbePtr StartHanging(const QString& name)
    {
        ProbePtr probe = NewProbe(Behaviour::Hang);
        Run(ListBuilder().Scripted(probe, {.description = name + u" step"_qs}).Build(), QUuid(), kDisplayInList, name);
        return probe;
    }

    static std::optional<HExecutionEntry> EntryNamed(const QString& name)
    {
        for (const HExecutionEntry& entry : M::ExecutingList(kSortByOrder))
            if (entry.name == name)
                return entry;
        return std::nullopt;
    }
    static int StateOf(const QString& name)
    {
        const std::optional<HExecutionEntry> entry = EntryNamed(name);
        return entry ? entry->debugState : -1;
    }
    static QUuid GroupOf(const QString& name) { return EntryNamed(name)->executionGroup; }

    static MacroDebuggerWindowController* Window() { return MacroDebugger::WindowController(); }

    // Runs every refresh asked for until now (each comes 10 ms after its request).
    void Refresh()
    {
        mClock.Advance(0.0101);
    }

    static std::vector<std::shared_ptr<MacroDebuggerViewListItemController>> Rows()
    {
        std::vector<std::shared_ptr<MacroDebuggerViewListItemController>> rows;
        if (!Window())
            return rows;
        for (ViewListItem* row : Window()->debuggerViewList()->visibleSubviews())
            rows.push_back(std::dynamic_pointer_cast<MacroDebuggerViewListItemController>(row->controller()));
        return rows;
    }

    static QStringList ShownLines(const std::vector<QPointer<QVTextField>>& fields)
    {
        QStringList lines;
        for (const QPointer<QVTextField>& field : fields)
            if (field && !field->isHidden())
                lines << field->stringValue();
        return lines;
    }
};

TEST_F(MacroDebuggerTest, StartingAndStoppingSetsTheGroupsAsAsked)
{
    StartHanging(u"A"_qs);
    StartHanging(u"B"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"A"_qs) && EntryNamed(u"B"_qs); }));
    const QUuid a = GroupOf(u"A"_qs);

    struct Case
    {
        const char* what;
        std::function<void()> before; // with the debugger off, then one call
        std::function<void()> call;
        int expectA;
        int expectB;
    };
    const Case cases[] = {
        {"StartDebugging pauses every group", {}, [] { MacroDebugger::StartDebugging(); }, 1, 1},
        {"StartDebugging while open changes nothing",
         [] {
             MacroDebugger::StartDebugging();
             M::SetExecutionPausedAll(false, QUuid());
         },
         [] { MacroDebugger::StartDebugging(); }, 0, 0},
        {"StartDebuggingEvery while open pauses again",
         [] {
             MacroDebugger::StartDebugging();
             M::SetExecutionPausedAll(false, QUuid());
         },
         [] { MacroDebugger::StartDebuggingEvery(); }, 1, 1},
        {"StartDebuggingThis while off pauses only that group", {}, [a] { MacroDebugger::StartDebuggingThis(a); }, 1,
         0},
        {"StartDebuggingOthers leaves the given group stepping",
         [a] { M::SetExecutionDebugState(a, kDebugStateStepOver); },
         [a] { MacroDebugger::StartDebuggingOthers(a); }, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        c.call();
        EXPECT_TRUE(MacroDebugger::IsDebugging());
        EXPECT_EQ(StateOf(u"A"_qs), c.expectA);
        EXPECT_EQ(StateOf(u"B"_qs), c.expectB);
        // Stopping resumes every group, paused or stepping.
        M::SetExecutionDebugState(a, kDebugStateStepInto);
        MacroDebugger::StopDebugging();
        EXPECT_FALSE(MacroDebugger::IsDebugging());
        EXPECT_EQ(StateOf(u"A"_qs), 0);
        EXPECT_EQ(StateOf(u"B"_qs), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MacroDebuggerTest, WhereNoWindowCanShowNothingIsPaused)
{
    StartHanging(u"A"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"A"_qs).has_value(); }));
    // On the offscreen platform nobody would see the window, so nobody could continue.
    MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(false);
    const QUuid a = GroupOf(u"A"_qs);
    for (const auto& start : std::vector<std::function<void()>>{
             [] { MacroDebugger::StartDebugging(); }, [a] { MacroDebugger::StartDebuggingThis(a); },
             [a] { MacroDebugger::StartDebuggingOthers(QUuid()); }, [] { MacroDebugger::StartDebuggingEvery(); }})
    {
        start();
        EXPECT_FALSE(MacroDebugger::IsDebugging());
        EXPECT_EQ(StateOf(u"A"_qs), 0);
    }
}

TEST_F(MacroDebuggerTest, ClosingTheWindowResumesEveryGroup)
{
    StartHanging(u"A"_qs);
    StartHanging(u"B"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"B"_qs).has_value(); }));
    MacroDebugger::StartDebugging();
    M::SetExecutionDebugState(GroupOf(u"B"_qs), kDebugStateStepOut);
    ASSERT_TRUE(Window());
    // The close button and Ctrl+W both close the window.
    QTest::keyClick(Window()->window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(MacroDebugger::IsDebugging());
    EXPECT_EQ(StateOf(u"A"_qs), 0);
    EXPECT_EQ(StateOf(u"B"_qs), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    MacroDebugger::StartDebugging();
    ASSERT_TRUE(Window());
    Window()->window()->close();
    EXPECT_FALSE(MacroDebugger::IsDebugging());
    EXPECT_EQ(StateOf(u"A"_qs), 0);
}

TEST_F(MacroDebuggerTest, NewMacrosPausedFollowsTheCheckboxAndItsPreference)
{
    // Off: only the preference changes, and no macro starts paused.
    MacroDebugger::SetNewMacrosPaused(false);
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kNewMacrosPausedID, true));
    EXPECT_FALSE(MacroDebugger::PauseNewMacros());
    MacroDebugger::StartDebugging();
    ASSERT_TRUE(Window());
    EXPECT_FALSE(Window()->isPauseNewMacros());
    StartHanging(u"Runs"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"Runs"_qs).has_value(); }));
    EXPECT_EQ(StateOf(u"Runs"_qs), 0);

    // The user ticks the checkbox: stored, and the next macro starts paused.
    QTest::mouseClick(Window()->pauseNewMacrosButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(Window()->isPauseNewMacros());
    EXPECT_TRUE(QVPreferences::GetBoolean(QVPreferences::kNewMacrosPausedID, false));
    StartHanging(u"Paused"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"Paused"_qs).has_value(); }));
    EXPECT_EQ(StateOf(u"Paused"_qs), 1);

    // While open, SetNewMacrosPaused sets the checkbox.
    MacroDebugger::SetNewMacrosPaused(false);
    EXPECT_FALSE(Window()->isPauseNewMacros());
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kNewMacrosPausedID, true));
}

TEST_F(MacroDebuggerTest, RefreshesFoldIntoOneEveryTenMilliseconds)
{
    // Closed: nothing is scheduled.
    MacroDebugger::Update();
    EXPECT_FALSE(MacroDebugger::ReloadPending());

    MacroDebugger::StartDebugging();
    ASSERT_TRUE(Window());
    Refresh();
    const size_t before = Platform::Clock::Get().PendingAfterCount();
    for (int i = 0; i < 100; ++i)
        MacroDebugger::Update();
    EXPECT_TRUE(MacroDebugger::ReloadPending());
    EXPECT_EQ(Platform::Clock::Get().PendingAfterCount(), before + 1);
    mClock.Advance(0.009);
    EXPECT_TRUE(MacroDebugger::ReloadPending());
    mClock.Advance(0.002);
    EXPECT_FALSE(MacroDebugger::ReloadPending());

    // With the variables toggle off an access asks for nothing.
    ASSERT_FALSE(MacroDebugger::DisplayVariables());
    MacroDebugger::NoteVariableAccessed();
    EXPECT_FALSE(MacroDebugger::ReloadPending());
    Window()->viewVariableButton()->setState(1);
    MacroDebugger::NoteVariableAccessed();
    EXPECT_TRUE(MacroDebugger::ReloadPending());
}

TEST_F(MacroDebuggerTest, RowsFollowTheRunningExecutions)
{
    MacroDebugger::StartDebugging();
    Refresh();
    EXPECT_TRUE(Rows().empty());

    ProbePtr first = StartHanging(u"Same"_qs);
    ASSERT_TRUE(TickUntil([] { return Rows().size() == 1; }));
    ProbePtr second = StartHanging(u"Same"_qs);
    ASSERT_TRUE(TickUntil([] { return Rows().size() == 2; }));
    const auto rows = Rows();
    // Oldest at the top; the new one starts paused as the checkbox (on by default) says.
    EXPECT_LT(rows[0]->executionEntry().order, rows[1]->executionEntry().order);
    EXPECT_LT(rows[0]->view()->frame().y(), rows[1]->view()->frame().y());
    EXPECT_EQ(rows[1]->executionEntry().debugState, 1);
    EXPECT_EQ(rows[1]->controlButtons()->selectedSegment(), 1);
    EXPECT_EQ(rows[1]->macroNameField()->stringValue(), u"Same"_qs);
    EXPECT_EQ(ShownLines(rows[1]->actionTextFields()), QStringList{u"Same step"_qs});

    // A group cancelled elsewhere just loses its row; the other keeps its place.
    rows[0]->executionEntry().CancelExecutionGroup();
    ASSERT_TRUE(TickUntil([] { return Rows().size() == 1; }));
    EXPECT_EQ(Rows()[0], rows[1]);
    second->released = true;
}

TEST_F(MacroDebuggerTest, NestedListsIndentEachLevel)
{
    // Five levels of nested lists, each waiting in its innermost action.
    ProbePtr innermost = NewProbe(Behaviour::Hang);
    std::shared_ptr<HActionList> list = ListBuilder().Scripted(innermost, {.description = u"Level 5"_qs}).Build();
    for (int level = 4; level >= 1; --level)
        list = ListBuilder().Add(std::make_unique<NestedListAction>(list, NewProbe())).Build();
    QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, false);
    MacroDebugger::StartDebugging();
    Run(list, QUuid(), kDisplayInList, u"Nested"_qs);
    ASSERT_TRUE(TickUntil([] { return Rows().size() == 1 && Rows()[0]->executionEntry().actions.size() == 5; }));
    Refresh();
    const auto row = Rows()[0];
    const auto& fields = row->actionTextFields();
    ASSERT_EQ(fields.size(), 5u);
    const double left = fields[0]->frame().x();
    const double top = fields[0]->frame().y();
    const double indents[] = {0, 10, 15, 20, 25};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(fields[i]->isHidden());
        EXPECT_DOUBLE_EQ(fields[i]->frame().x() - left, indents[i]);
        EXPECT_DOUBLE_EQ(fields[i]->frame().y() - top, 18.0 * double(i));
    }
    EXPECT_EQ(fields[4]->stringValue(), u"Level 5"_qs);
    // The row grew by four lines.
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), 44 + 4 * 18);
    innermost->released = true;
}

TEST_F(MacroDebuggerTest, ButtonsActOnTheRowOrWithOptionOnEveryGroup)
{
    struct Case
    {
        const char* what;
        int segment; // -1: the cancel button
        Qt::KeyboardModifiers modifiers;
        int expectOwn;   // -2: cancelled
        int expectOther; // -2: cancelled
    };
    const Case cases[] = {
        {"continue", 0, Qt::NoModifier, 0, 1},
        {"pause with Alt pauses every group", 1, Qt::AltModifier, 1, 1},
        {"continue with Alt runs every group", 0, Qt::AltModifier, 0, 0},
        {"step over with Alt steps only the row", 2, Qt::AltModifier, 2, 1},
        {"step into", 3, Qt::NoModifier, 3, 1},
        {"step out", 4, Qt::NoModifier, 4, 1},
        {"cancel cancels the row's group", -1, Qt::NoModifier, -2, 1},
        {"cancel with Alt cancels every execution", -1, Qt::AltModifier, -2, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProbePtr own = StartHanging(u"Own"_qs);
        ProbePtr other = StartHanging(u"Other"_qs);
        ASSERT_TRUE(TickUntil([] { return EntryNamed(u"Own"_qs) && EntryNamed(u"Other"_qs); }));
        MacroDebugger::StartDebugging();
        ASSERT_TRUE(TickUntil([] { return Rows().size() == 2; }));
        // The other group runs unless the Option click says otherwise.
        M::SetExecutionDebugState(GroupOf(u"Own"_qs), kDebugStatePaused);
        M::SetExecutionDebugState(GroupOf(u"Other"_qs), kDebugStatePaused);
        const auto row = Rows()[0];
        ASSERT_EQ(row->executionEntry().name, u"Own"_qs);
        QWidget* button = c.segment >= 0 ? static_cast<QWidget*>(row->controlButtons()->segmentButton(c.segment))
                                         : static_cast<QWidget*>(row->cancelButton()->button());
        if (c.segment == 1)
            M::SetExecutionDebugState(GroupOf(u"Own"_qs), kDebugStateRunning); // so the click changes it
        button->show();
        QTest::mouseClick(button, Qt::LeftButton, c.modifiers);
        Ticks(3);
        const auto stateOrCancelled = [](const QString& name) {
            return EntryNamed(name) ? StateOf(name) : -2;
        };
        EXPECT_EQ(stateOrCancelled(u"Own"_qs), c.expectOwn);
        EXPECT_EQ(stateOrCancelled(u"Other"_qs), c.expectOther);
        MacroDebugger::StopDebugging();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        M::CancelAllExecution();
        ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }));
    }
}

TEST_F(MacroDebuggerTest, VariableLinesShowTheNewestTenOnOneLineEach)
{
    StartHanging(u"Vars"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"Vars"_qs).has_value(); }));
    const HExecutionEntry entry = *EntryNamed(u"Vars"_qs);
    const VariableInstanceInformation scope(entry.executionGroup, entry.executionMacroInstance);
    struct Written
    {
        QString name;
        QString value;
    };
    std::vector<Written> written;
    for (int i = 1; i <= 10; ++i)
        written.push_back({QStringLiteral("DebugVar%1").arg(i), QStringLiteral("value %1").arg(i)});
    written.push_back({u"DebugLines"_qs, u"one\ntwo\r\nthree"_qs});
    written.push_back({u"DebugPassword"_qs, u"secret"_qs});
    written.push_back({u"DebugLong"_qs, QString(1500, QLatin1Char('x'))});
    int stored = 0;
    for (const Written& w : written)
    {
        QVVariables::Set(scope, w.name, w.value, u"test"_qs, [&](bool) { ++stored; });
        QVVariables::RecordVariableAccess(scope, w.name);
    }
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored == int(written.size()); }));

    MacroDebugger::StartDebugging();
    QTest::mouseClick(Window()->viewVariableButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(QVPreferences::GetBoolean(QVPreferences::kDebugDisplayVariablesID, false));
    Refresh();
    ASSERT_EQ(Rows().size(), 1u);
    const auto row = Rows()[0];
    const QStringList lines = ShownLines(row->variableTextFields());
    ASSERT_EQ(lines.size(), 10);
    // Most recent first: the thirteenth written, down to the fourth.
    EXPECT_EQ(lines[0], u"DebugLong = "_qs + QString(1000, QLatin1Char('x')));
    EXPECT_EQ(lines[1], u"DebugPassword = "_qs + QVVariables::kPasswordNotVisibleValue);
    const QString marker = qvr::localized(u"SummaryReturnChar"_qs);
    EXPECT_EQ(lines[2], u"DebugLines = one"_qs + marker + u"two"_qs + marker + u"three"_qs);
    EXPECT_EQ(lines[9], u"DebugVar4 = value 4"_qs);
    // Showing them records no access of its own.
    std::vector<QVVariables::AccessReportEntry> report;
    QVVariables::AccessReportForExecutionGroup(entry.executionGroup, report);
    EXPECT_EQ(report.front().name, u"DebugLong"_qs);
    const double tall = row->view()->frame().height();
    EXPECT_DOUBLE_EQ(tall, 44 + 10 * 18 + 4);
    // The variable lines follow at the 18-point pitch.
    const auto& fields = row->variableTextFields();
    EXPECT_DOUBLE_EQ(fields[1]->frame().y() - fields[0]->frame().y(), 18);

    // Turning the toggle off: stored, and the row shrinks on the next refresh.
    QTest::mouseClick(Window()->viewVariableButton()->button(), Qt::LeftButton);
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kDebugDisplayVariablesID, true));
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), tall);
    Refresh();
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), 44);
    EXPECT_TRUE(ShownLines(row->variableTextFields()).isEmpty());
}
TEST_F(MacroDebuggerTest, TheStatusMenuOffersStartOrStopAsTheDebuggerIsOffOrOn)
{
    StartHanging(u"A"_qs);
    StartHanging(u"B"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"A"_qs) && EntryNamed(u"B"_qs); }));
    // As the engine binds them.
    StatusMenuCommands commands;
    commands.isDebugging = &MacroDebugger::IsDebugging;
    commands.startDebugging = &MacroDebugger::StartDebugging;
    commands.stopDebugging = &MacroDebugger::StopDebugging;
    StatusItemController::SetCommands(commands);
    const std::unique_ptr<StatusItemController> menu = StatusItemController::Create();
    ASSERT_TRUE(menu);
    const auto item = [&](const QString& title) -> QAction* {
        for (QAction* action : menu->mainMenu()->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    };
    struct Case
    {
        const char* what;
        bool debugging;      // before the menu opens
        const char* chosen;  // the item that must be the one shown
        const char* hidden;
        bool debuggingAfter; // once it is chosen
        int expectState;     // of both groups
    };
    const Case cases[] = {
        {"off: Start Debugging pauses every group and opens the window", false, "Start Debugging", "Stop Debugging",
         true, kDebugStatePaused},
        {"on: Stop Debugging closes the window and every group runs", true, "Stop Debugging", "Start Debugging",
         false, kDebugStateRunning},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(MacroDebugger::IsDebugging(), c.debugging);
        menu->menuNeedsUpdate(menu->mainMenu());
        QAction* chosen = item(QString::fromLatin1(c.chosen));
        QAction* hidden = item(QString::fromLatin1(c.hidden));
        ASSERT_TRUE(chosen && hidden);
        EXPECT_TRUE(chosen->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        chosen->trigger();
        EXPECT_EQ(MacroDebugger::IsDebugging(), c.debuggingAfter);
        EXPECT_EQ(StateOf(u"A"_qs), c.expectState);
        EXPECT_EQ(StateOf(u"B"_qs), c.expectState);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StatusItemController::SetCommands({});
}

TEST_F(MacroDebuggerTest, TheWindowStandsForADocumentWithNoPathMenu)
{
    MacroDebugger::StartDebugging();
    ASSERT_TRUE(Window());
    // Shown by the application's icon, with no path menu, and titled as itself, not by the file.
    QVWindow* shown = Window()->window();
    EXPECT_EQ(shown->windowFilePath(), u"Irrelevent"_qs);
    EXPECT_FALSE(Window()->shouldPopUpDocumentPathMenu());
    EXPECT_EQ(shown->windowTitle(), u"Macro Debugger"_qs);
    EXPECT_EQ(shown->windowIcon().pixmap(32).toImage(),
              qvr::iconForRegistryEntry(QVIconRegistry::kQuavrel).pixmap(32).toImage());
}

TEST_F(MacroDebuggerTest, TheOpenWindowsKeepTheDebuggerUntilItCloses)
{
    MacroDebugger::StartDebugging();
    ASSERT_TRUE(Window());
    QPointer<MacroDebuggerWindowController> controller = Window();
    // Found again through the set of open windows, which holds it.
    EXPECT_EQ(qvr::windowControllerWithClass<MacroDebuggerWindowController>(), controller.data());
    MacroDebugger::StopDebugging();
    EXPECT_EQ(qvr::windowControllerWithClass<MacroDebuggerWindowController>(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.isNull());
}

TEST_F(MacroDebuggerTest, QuittingTheApplicationClosesTheWindowAndResumesEveryGroup)
{
    StartHanging(u"A"_qs);
    ASSERT_TRUE(TickUntil([] { return EntryNamed(u"A"_qs).has_value(); }));
    struct Case
    {
        const char* what;
        void (*end)();
    };
    // Quitting closes the application's windows first; ending the loop outright closes none.
    const Case cases[] = {
        {"the event loop is asked to quit", [] { QCoreApplication::quit(); }},
        {"the event loop ends outright", [] { QCoreApplication::exit(0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MacroDebugger::StartDebugging();
        ASSERT_EQ(StateOf(u"A"_qs), kDebugStatePaused);
        QPointer<MacroDebuggerWindowController> controller = Window();
        QMetaObject::invokeMethod(QCoreApplication::instance(), c.end, Qt::QueuedConnection);
        QCoreApplication::exec();
        EXPECT_FALSE(MacroDebugger::IsDebugging());
        EXPECT_EQ(StateOf(u"A"_qs), kDebugStateRunning);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(controller.isNull());
    }
}

} // namespace
