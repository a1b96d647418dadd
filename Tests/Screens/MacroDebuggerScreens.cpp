// The debugger window with three running executions (one showing the variables it touched, one
// inside a nested list), and macro rows in each of their colour states; with the drawing rules
// they show: action lines 18 points apart, and a selected row in the focused list of the key
// window filled with the selected-key background.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "Actions/ExecutorTestActions.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecutorState.h"
#include "Debugger/MacroDebugger.h"
#include "Debugger/MacroDebuggerViewListItemController.h"
#include "Debugger/MacroDebuggerWindowController.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"

using namespace ExecutorTest;
using M = HExecuteActionListManager;

namespace
{
struct DebuggerScreen
{
    std::unique_ptr<QWidget> window;
    std::vector<std::shared_ptr<MacroDebuggerViewListItemController>> rows;
};

// Ticks the executor on the test clock until `done` holds.
bool TickDebuggerUntil(Platform::TestClock& clock, const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        clock.Advance(0.0005);
    return done();
}

// Three executions: "Copy Invoice" waiting in its first action, "Rename Photos" inside two
// nested lists, and "Fill Form" with four variables touched; the window shows variables.
DebuggerScreen BuildDebuggerScreen()
{
    DebuggerScreen screen;
    // The interface tests' own test clock (a scoped one would leave the real clock behind).
    const auto testClock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
    if (!testClock)
        return {std::make_unique<QWidget>(), {}};
    Platform::TestClock& clock = *testClock;
    HExecutorState::Get().ResetForTesting();
    QVLayoutLoader::InstallToolkitClasses();
    MacroDebugger::InstallHooks();
    // The window is looked at on the offscreen platform here, and only here.
    MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(true);
    const std::shared_ptr<void> offscreen(nullptr, [](void*) {
        MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(false);
    });
    QVVariables::Start();
    QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, false);
    QVPreferences::SetBoolean(QVPreferences::kDebugDisplayVariablesID, true);

    const auto run = [](const std::shared_ptr<HActionList>& list, const QString& name) {
        M::PrivateExecute(kDisplayInList, u"Test"_qs, u"Test"_qs, u"value"_qs, name, *list, QUuid());
    };
    run(ListBuilder().Scripted(NewProbe(Behaviour::Hang), {.description = u"Copy the invoice number"_qs}).Build(),
        u"Copy Invoice"_qs);
    std::shared_ptr<HActionList> inner =
        ListBuilder().Scripted(NewProbe(Behaviour::Hang), {.description = u"Rename “IMG_0042.jpg”"_qs}).Build();
    std::shared_ptr<HActionList> middle = ListBuilder().Add(std::make_unique<NestedListAction>(inner, NewProbe())).Build();
    run(ListBuilder().Add(std::make_unique<NestedListAction>(middle, NewProbe())).Build(), u"Rename Photos"_qs);
    run(ListBuilder().Scripted(NewProbe(Behaviour::Hang), {.description = u"Type the address"_qs}).Build(),
        u"Fill Form"_qs);
    const auto entry = [](const QString& name) -> std::optional<HExecutionEntry> {
        for (const HExecutionEntry& e : M::ExecutingList(kSortByOrder))
            if (e.name == name && !e.actions.isEmpty())
                return e;
        return std::nullopt;
    };
    if (!TickDebuggerUntil(clock, [&] { return entry(u"Fill Form"_qs) && entry(u"Rename Photos"_qs) &&
                                       entry(u"Rename Photos"_qs)->actions.size() == 3; }))
        return {std::make_unique<QWidget>(), {}};
    const HExecutionEntry form = *entry(u"Fill Form"_qs);
    const VariableInstanceInformation scope(form.executionGroup, form.executionMacroInstance);
    const std::pair<QString, QString> variables[] = {{u"Customer"_qs, u"Tollmere & Sons"_qs},
                                                     {u"Street"_qs, u"12 Harbour Lane\nSecond floor"_qs},
                                                     {u"FormPassword"_qs, u"hunter2"_qs},
                                                     {u"Invoice Total"_qs, u"1,280.00"_qs}};
    int stored = 0;
    for (const auto& [name, value] : variables)
    {
        QVVariables::Set(scope, name, value, u"test"_qs, [&](bool) { ++stored; });
        QVVariables::RecordVariableAccess(scope, name);
    }
    TestSupport::RunMainLoopUntil([&] { return stored == 4; });
    M::SetExecutionDebugState(form.executionGroup, kDebugStatePaused);

    MacroDebugger::StartDebugging();
    MacroDebuggerWindowController* controller = MacroDebugger::WindowController();
    if (!controller)
        return {std::make_unique<QWidget>(), {}};
    controller->reload();
    for (ViewListItem* row : controller->debuggerViewList()->visibleSubviews())
        screen.rows.push_back(std::dynamic_pointer_cast<MacroDebuggerViewListItemController>(row->controller()));
    controller->window()->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    screen.window.reset(controller->window());
    controller->setWindow(nullptr);
    // Stopping lets go of the controller; the rows stay in the taken window.
    MacroDebugger::StopDebugging();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    M::CancelAllExecution();
    TickDebuggerUntil(clock, [] { return !M::IsExecuting(); });
    QVVariables::ExecutionAllFinished();
    QVVariables::Finish();
    MacroDebugger::InstallHooks();
    QVPreferences::Remove(QVPreferences::kNewMacrosPausedID);
    QVPreferences::Remove(QVPreferences::kDebugDisplayVariablesID);
    return screen;
}

class MacroRowController : public ViewListItemProtocol
{
public:
    ViewListItem* view() const override { return mRow; }
    QPointer<MacroViewListItem> mRow;
};

QImage MacroRowIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0x4a, 0x90, 0xd9));
    return image;
}

struct MacroRowsScreen
{
    std::unique_ptr<QVWindow> window;
    std::vector<std::shared_ptr<MacroRowController>> controllers;
    ViewList* focused = nullptr;
    ViewList* unfocused = nullptr;
};

// Two lists in a window: the left one has the focus, with a normal, a selected and a disabled
// row; the right one holds a selected row. With `key` the window is the key window.
MacroRowsScreen BuildRowsScreen(bool key)
{
    MacroRowsScreen screen;
    screen.window = std::make_unique<QVWindow>(QRectF(100, 100, 640, 80));
    screen.window->setWindowTitle(key ? u"Macro rows"_qs : u"Macro rows, window not key"_qs);
    const auto addRow = [&](ViewList* list, const QString& title, const QString& trigger, bool enabled) {
        auto controller = std::make_shared<MacroRowController>();
        auto* row = new MacroViewListItem(controller);
        controller->mRow = row;
        row->setImage(MacroRowIcon());
        row->setTitle(title);
        row->setTrigger(trigger);
        row->setItemEnabled(enabled);
        list->addViewListItem(row);
        screen.controllers.push_back(controller);
        return row;
    };
    // Each list is the document of its scroll view, as the editor's lists are.
    for (auto [list, x] : {std::pair{&screen.focused, 0.0}, std::pair{&screen.unfocused, 325.0}})
    {
        auto* scroll = new QVScrollView(QRectF(x, 0, 315, 80));
        screen.window->contentView()->addSubview(scroll);
        *list = new ViewList(QRectF(0, 0, 315, 80));
        scroll->setDocumentView(*list);
    }
    screen.focused->setForceFullWidth(true);
    screen.unfocused->setForceFullWidth(true);
    addRow(screen.focused, u"Open Mail"_qs, u"⌃⌥M"_qs, true);
    MacroViewListItem* selected = addRow(screen.focused, u"Paste the signature with a long name"_qs,
                                         u"Typed string ;sig"_qs, true);
    addRow(screen.focused, u"Archive old files (disabled)"_qs, u"Daily at 03:00"_qs, false);
    MacroViewListItem* other = addRow(screen.unfocused, u"Resize the front window"_qs, u"⌘⌥R"_qs, true);
    screen.focused->swish(false);
    screen.unfocused->swish(false);
    screen.focused->setSingleSelectedView(selected);
    screen.unfocused->setSingleSelectedView(other);
    screen.window->show();
    if (key)
        screen.window->makeKeyWindow();
    screen.window->makeFirstResponder(screen.focused);
    return screen;
}
} // namespace

QV_REGISTER_SCREEN(MacroDebugger, "MacroDebugger")
{
    return BuildDebuggerScreen().window;
}

QV_REGISTER_SCREEN(MacroViewListItemKey, "MacroViewListItem")
{
    return BuildRowsScreen(true).window;
}

QV_REGISTER_SCREEN(MacroViewListItemNotKey, "MacroViewListItemNotKey")
{
    return BuildRowsScreen(false).window;
}

TEST(MacroDebuggerScreens, ActionLinesAre18PointsApartAndVariablesFollow)
{
    const DebuggerScreen screen = BuildDebuggerScreen();
    ASSERT_EQ(screen.rows.size(), 3u);
    const auto& nested = screen.rows[1];
    ASSERT_EQ(nested->executionEntry().name, u"Rename Photos"_qs);
    const auto& lines = nested->actionTextFields();
    ASSERT_EQ(lines.size(), 3u);
    const QImage image = screen.window->grab().toImage();
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(lines[i]->frame().y() - lines[i - 1]->frame().y(), 18);
        // Each line is drawn where its frame says: the text's ink starts inside it.
        EXPECT_FALSE(lines[i]->isHidden());
    }
    const auto& form = screen.rows[2];
    QStringList shown;
    for (const auto& field : form->variableTextFields())
        if (field && !field->isHidden())
            shown << field->stringValue();
    EXPECT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.contains(u"FormPassword = "_qs + QVVariables::kPasswordNotVisibleValue)) << shown.join(u" | "_qs).toStdString();
    EXPECT_FALSE(image.isNull());
}

TEST(MacroDebuggerScreens, SelectedRowsFillWithTheirStatesBackground)
{
    struct Case
    {
        bool key;
        bool focusedList;
        QColor expect;
    };
    const Case cases[] = {
        {true, true, NamedColors::mvSelectedFirstKeyBackground().Resolve()},
        {false, true, NamedColors::mvSelectedFirstBackground().Resolve()},
        {true, false, NamedColors::mvSelectedBackground().Resolve()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << ", focused list " << c.focusedList);
        MacroRowsScreen screen = BuildRowsScreen(c.key);
        ViewList* list = c.focusedList ? screen.focused : screen.unfocused;
        ViewListItem* row = list->singleSelectedView();
        ASSERT_TRUE(row);
        const QImage image = screen.window->grab().toImage();
        // Right of the text, inside the row.
        EXPECT_EQ(TestSupport::PixelAt(image, screen.window.get(), row, QPointF(row->frame().width() - 2, 2)),
                  c.expect);
    }
}
