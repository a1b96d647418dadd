// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote: a macro's Debugger action opens the debugger window with the macro paused right
// after it; the row's lines are read through the accessibility bus as a screen reader reads them;
// step over (found through the accessibility bus and clicked with xdotool) runs one action,
// continue finishes the macro, which writes a file; closing the window with Ctrl+W lets a second,
// paused macro run on. From the status menu (read and clicked over the bus as a panel does) the
// debugger starts and stops, and quitting the engine from there closes the open window.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "FakeStatusNotifierHost.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using Platform::AccessibleElement;
using TestSupport::FakeHostMenuItem;
using TestSupport::FakeStatusNotifierHost;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kTitle = QStringLiteral("Macro Debugger");

// Every title and value below `element`, as a screen reader would hear them.
void WalkTexts(const XAXUIElement& element, int depth, QStringList& texts)
{
    if (depth > 12 || texts.size() > 500)
        return;
    for (const QString& text : {element.GetTitle(QString()).value_or(QString()),
                                element.GetAttributeValueAsString(QStringLiteral("AXValue"))})
        if (!text.isEmpty())
            texts << text;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return;
    for (const QVariant& child : *children)
        if (child.canConvert<AccessibleElement>())
            WalkTexts(XAXUIElement(child.value<AccessibleElement>()), depth + 1, texts);
}

// The centres of the elements titled `title` below `element`, on the screen.
void FindCentres(const XAXUIElement& element, const QString& title, int depth, std::vector<QPointF>& centres)
{
    if (depth > 12)
        return;
    if (element.GetTitle(QString()).value_or(QString()) == title)
    {
        const QVariant position = element.CopyAttributeValue(QStringLiteral("AXPosition"));
        const QVariant size = element.CopyAttributeValue(QStringLiteral("AXSize"));
        // A button not on the screen (a row that is leaving) has no extents there.
        if (position.canConvert<QPointF>() && size.canConvert<QSizeF>() && !size.toSizeF().isEmpty() &&
            position.toPointF() != QPointF(0, 0))
            centres.push_back(QRectF(position.toPointF(), size.toSizeF()).center());
    }
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return;
    for (const QVariant& child : *children)
        if (child.canConvert<AccessibleElement>())
            FindCentres(XAXUIElement(child.value<AccessibleElement>()), title, depth + 1, centres);
}

// Where the topmost row's button named `title` ("Continue", "Step Over", …) is on the screen, as
// a screen reader finds it, once there are `rows` rows: a row just added is placed by the next
// relayout, so its buttons count only when every row has one at a place of its own. `seen` says
// what was found.
std::optional<QPoint> TopRowButton(qint64 engine, const QString& title, size_t rows, std::string& seen)
{
    std::vector<QPointF> centres;
    FindCentres(XAXApplicationElement(engine), title, 0, centres);
    std::sort(centres.begin(), centres.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    seen.clear();
    for (const QPointF& centre : centres)
        seen += " (" + std::to_string(centre.x()) + ", " + std::to_string(centre.y()) + ")";
    if (centres.size() != rows)
        return std::nullopt;
    for (size_t i = 1; i < centres.size(); ++i)
        if (centres[i].y() - centres[i - 1].y() < 18)
            return std::nullopt;
    return centres.front().toPoint();
}

void Click(const QString& display, const QPoint& point)
{
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Clicks the topmost row's button `title` once a screen reader finds it.
::testing::AssertionResult ClickTopRowButton(const QString& display, qint64 engine, const QString& title,
                                             size_t rows)
{
    std::optional<QPoint> point;
    std::string seen;
    if (!RunMainLoopUntil([&] { return (point = TopRowButton(engine, title, rows, seen)).has_value(); }, 15))
        return ::testing::AssertionFailure() << "no button \"" << title.toStdString() << "\" in each of " << rows
                                             << " rows; found at:" << seen;
    Click(display, *point);
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(X11EngineDebugger, TheDebuggerStepsContinuesAndOnClosingResumesEveryMacro)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    auto accessibility = Platform::AtspiAccessibility::Start();
    Platform::Accessibility::Install(accessibility);
    ASSERT_TRUE(accessibility->WaitUntilConnected(30)) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString done = TestSupport::TestRoot() + QStringLiteral("/debugged-done.txt");
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-debugger-macros.py"), {done});
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path, QStringLiteral("HExecuteActionListEntry MacroDebugger")));
    const uint32_t usersWindow = desktop.UsersWindow();

    // The breakpoint opens the window beside the user's, which keeps the keyboard.
    X11Prompt::Key(display, QStringLiteral("F6"));
    uint32_t window = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (window = X11Prompt::ShownWindow(display, kTitle)) != 0; }, 20))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), usersWindow);
    // On every desktop: openbox keeps that as the desktop 0xFFFFFFFF, not as a state.
    QString state;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            state = X11Prompt::Tool(display, OutsideProgram("xprop"),
                                    {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_DESKTOP")});
            return state.contains(QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 4294967295"));
        },
        15))
        << state.toStdString();

    // The row names the macro and the action it waits before.
    QStringList texts;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            texts.clear();
            WalkTexts(XAXApplicationElement(desktop.Engine().Process().processId()), 0, texts);
            return texts.contains(QStringLiteral("Debugged")) && texts.filter(QStringLiteral("Step one")).size() > 0;
        },
        20))
        << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Step one")), 0);

    // Step over runs one action and pauses before the next.
    const qint64 engine = desktop.Engine().Process().processId();
    ASSERT_TRUE(ClickTopRowButton(display, engine, QStringLiteral("Step Over"), 1));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Step one")));
    // A second macro starts paused (the checkbox is on by default) and gets a row below; by the
    // time it has registered, the first has had many ticks and still not gone on.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("AddExecutionDebugStates for macro"), 2));
    EXPECT_TRUE(TestSupport::LogLines().filter(QStringLiteral("AddExecutionDebugStates for macro")).last().endsWith(
        QStringLiteral("with state 1")));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Step two")), 0);

    // Continue finishes the first macro; the second stays paused.
    ASSERT_TRUE(ClickTopRowButton(display, engine, QStringLiteral("Continue"), 2));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Debugged finished")));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Inside")), 1);
    QFile written(done);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("finished"));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Second finished")), 0);

    // Ctrl+W closes the window, and nothing stays paused.
    X11Prompt::Xdotool(display, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::FocusWindow(display) == window; }, 15))
        << "focus: " << X11Prompt::FocusWindow(display) << ", the debugger's: " << window;
    X11Prompt::Key(display, QStringLiteral("ctrl+w"));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Second finished")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, kTitle) == 0; }, 15));
    EXPECT_TRUE(desktop.Engine().Quit());
    Platform::Accessibility::Install(nullptr);
}

TEST(X11EngineDebugger, TheStatusMenuStartsAndStopsTheDebuggerAndQuittingClosesIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    const qsizetype before = TestSupport::LogLines().size();
    const auto since = [before](const QString& text)
    { return TestSupport::LogLines().mid(before).filter(text); };
    const QString done = TestSupport::TestRoot() + QStringLiteral("/menu-debugged-done.txt");
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-debugger-macros.py"), {done});
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path, QStringLiteral("HExecuteActionListEntry MacroDebugger")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.Item().has_value(); }, 20));

    // The item the menu shows now, of the two debugger items: the other is hidden.
    const auto shownDebuggerItem = [&](std::optional<int>& id) -> QString
    {
        const std::optional<FakeHostMenuItem> menu = host.OpenMenu();
        if (!menu)
            return {};
        QStringList shown;
        for (const QString& label : {QStringLiteral("Start Debugging"), QStringLiteral("Stop Debugging")})
            if (const FakeHostMenuItem* item = FakeStatusNotifierHost::Find(*menu, label);
                item && item->visible)
            {
                shown << label;
                id = item->id;
            }
        return shown.join(QStringLiteral(" and "));
    };
    const auto choose = [&](const QString& label) -> ::testing::AssertionResult
    {
        std::optional<int> id;
        QString shown;
        if (!RunMainLoopUntil([&] { return (shown = shownDebuggerItem(id)) == label; }, 15))
            return ::testing::AssertionFailure() << "the menu shows \"" << shown.toStdString() << "\", not \""
                                                 << label.toStdString() << "\" alone";
        if (!host.Click(*id))
            return ::testing::AssertionFailure() << "\"" << label.toStdString() << "\" could not be clicked";
        return ::testing::AssertionSuccess();
    };

    // Start Debugging opens the window beside the user's, which keeps the keyboard.
    ASSERT_TRUE(choose(QStringLiteral("Start Debugging")));
    uint32_t window = 0;
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return (window = X11Prompt::ShownWindow(display, kTitle)) != 0; }, 20));
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    // It shows the application's icon and keeps its own name; the file it stands for is no title.
    const auto property = [&](const QStringList& arguments)
    {
        return X11Prompt::Tool(display, OutsideProgram("xprop"),
                               QStringList{QStringLiteral("-id"), QString::number(window)} + arguments);
    };
    // Its size only: the icon's pixels follow.
    const QString icon =
        property({QStringLiteral("-len"), QStringLiteral("8"), QStringLiteral("_NET_WM_ICON")});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("_NET_WM_ICON\\(CARDINAL\\) = \\s*Icon \\([1-9]"))
                    .match(icon)
                    .hasMatch())
        << icon.toStdString();
    const QString name = property({QStringLiteral("_NET_WM_NAME")});
    EXPECT_TRUE(name.contains(QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Macro Debugger\"")))
        << name.toStdString();

    // A macro started now is paused, as the checkbox (on by default) says.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return since(QStringLiteral("AddExecutionDebugStates for macro")).size() == 1; }, 15));
    EXPECT_TRUE(since(QStringLiteral("AddExecutionDebugStates for macro"))
                    .last()
                    .endsWith(QStringLiteral("with state 1")));
    EXPECT_TRUE(since(QStringLiteral("Log: Second finished")).isEmpty());

    // Stop Debugging, now the one shown, closes the window and the macro runs on.
    ASSERT_TRUE(choose(QStringLiteral("Stop Debugging")));
    EXPECT_TRUE(
        RunMainLoopUntil([&] { return !since(QStringLiteral("Log: Second finished")).isEmpty(); }, 15))
        << TestSupport::LogLines().mid(before).join('\n').toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, kTitle) == 0; }, 15));

    // Open again with a macro paused in it, then quit the engine from the menu: the window closes
    // on the way out, as it does when the user closes it.
    ASSERT_TRUE(choose(QStringLiteral("Start Debugging")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, kTitle) != 0; }, 20));
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return since(QStringLiteral("AddExecutionDebugStates for macro")).size() == 2; }, 15));
    const std::optional<FakeHostMenuItem> menu = host.OpenMenu();
    ASSERT_TRUE(menu);
    const FakeHostMenuItem* quit = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Quit Quavrel Engine"));
    ASSERT_TRUE(quit);
    host.Click(quit->id);
    EXPECT_TRUE(desktop.Engine().Process().waitForFinished(20000));
    EXPECT_EQ(since(QStringLiteral("MacroDebugger: closed, every execution group runs")).size(), 2)
        << TestSupport::LogLines().mid(before).join('\n').toStdString();
}
