// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote: a macro's Debugger action opens the debugger window with the macro paused right
// after it; the row's lines are read through the accessibility bus as a screen reader reads them;
// step over (clicked with xdotool) runs one action, continue finishes the macro, which writes a
// file; closing the window with Ctrl+W lets a second, paused macro run on.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using Platform::AccessibleElement;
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

// The point `x`, `y` of the window's content (top-down) on the screen, from xwininfo.
QPoint OnScreen(const QString& display, uint32_t window, int x, int y)
{
    const QString info = X11Prompt::Tool(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto left = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto top = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return QPoint(left.captured(1).toInt() + x, top.captured(1).toInt() + y);
}

void Click(const QString& display, const QPoint& point)
{
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Where the first row's segment `segment` (0 continue … 4 step out) sits in the window: the list
// starts 34 points below the top of the 520-point-wide window, and the segments (23 points each)
// keep 47 points from the row's right end.
QPoint FirstRowSegment(int segment)
{
    return QPoint(520 - 47 - 115 + 23 * segment + 11, 34 + 2 + 10);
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
    ASSERT_TRUE(desktop.Start(path));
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
    Click(display, OnScreen(display, window, FirstRowSegment(2).x(), FirstRowSegment(2).y()));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Step one")));
    // A second macro starts paused (the checkbox is on by default) and gets a row below; by the
    // time it has registered, the first has had many ticks and still not gone on.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("AddExecutionDebugStates for macro"), 2));
    EXPECT_TRUE(TestSupport::LogLines().filter(QStringLiteral("AddExecutionDebugStates for macro")).last().endsWith(
        QStringLiteral("with state 1")));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Step two")), 0);

    // Continue finishes the first macro; the second stays paused.
    Click(display, OnScreen(display, window, FirstRowSegment(0).x(), FirstRowSegment(0).y()));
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
