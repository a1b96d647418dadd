// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows a text result
// in the text results window, which takes the keyboard; Return, the keypad's Enter and Escape
// each close it, and the keyboard goes back to the window the user was in. Large text shows in
// a panel above the others that leaves the keyboard where it is and goes after its period. Read
// and driven as any other client would: xdotool presses the keys, xwininfo and xprop report
// windows and focus. The search window opens its address through the desktop (a desktop entry of
// the test's own records it) on Return, and closes without opening anything on Escape or when
// the user goes to another window.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "Actions/DesktopEntryRecorder.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

TEST(X11EngineResultWindows, TheTextResultsWindowTakesTheKeyboardAndItsKeysGiveItBack)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const QString title = QStringLiteral("Quavrel - Text");

    int shown = 0;
    for (const char* key : {"Return", "KP_Enter", "Escape"})
    {
        SCOPED_TRACE(key);
        X11Prompt::Key(display, QStringLiteral("F6"));
        ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Shown in a window"), ++shown));
        const uint32_t window = desktop.WaitForKeyboardIn(title, true);
        ASSERT_NE(window, 0u) << "active: " << X11Prompt::ActiveWindow(display);
        X11Prompt::Key(display, QString::fromLatin1(key));
        EXPECT_TRUE(desktop.WaitForKeyboardBack(title));
    }
    EXPECT_TRUE(desktop.Engine().Quit());
}

TEST(X11EngineResultWindows, LargeTextFloatsAboveWithoutTheKeyboardAndGoesAfterItsPeriod)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Shown large")));
    uint32_t panel = 0;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (panel = X11Prompt::ShownWindow(display, QStringLiteral("Quavrel"))) != 0; }, 15));
    const QString state =
        X11Prompt::Tool(display, TestSupport::OutsideProgram("xprop"),
                        {QStringLiteral("-id"), QString::number(panel), QStringLiteral("_NET_WM_STATE")});
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return X11Prompt::ShownWindow(display, QStringLiteral("Quavrel")) == 0; }, 20));
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    EXPECT_TRUE(desktop.Engine().Quit());
}

TEST(X11EngineResultWindows, TheSearchWindowOpensItsAddressOnReturnAndNothingOtherwise)
{
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(TestSupport::OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    QV_PRIVATE_X_SERVER(display, true);
    DesktopEntryRecorder::InstallRecorder({"x-scheme-handler/https"});
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const QString title = QStringLiteral("Find Words");

    // Escape, then going to the user's window: each closes the window and the action completes.
    // Each types a text of its own first, over the preselected default, so that a search either
    // of them made wrongly would record an address of its own.
    struct Case
    {
        const char* how;
        const char* typed;
    };
    int searched = 0;
    for (const Case& c : {Case{"Escape", "escaped"}, Case{"the user's window", "left"}})
    {
        SCOPED_TRACE(c.how);
        X11Prompt::Key(display, QStringLiteral("F8"));
        ASSERT_NE(desktop.WaitForKeyboardIn(title, true), 0u)
            << "active: " << X11Prompt::ActiveWindow(display);
        X11Prompt::Xdotool(display, {QStringLiteral("type"), QString::fromLatin1(c.typed)});
        if (QString::fromLatin1(c.how) == u"Escape")
            X11Prompt::Key(display, QStringLiteral("Escape"));
        else
            X11Prompt::Xdotool(display,
                               {QStringLiteral("windowactivate"), QString::number(desktop.UsersWindow())});
        ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Searched"), ++searched));
        EXPECT_TRUE(desktop.WaitForKeyboardBack(title));
    }
    // Return searches for the default text. The desktop's opener starts its handler on its own
    // time, so "nothing opened" above is known only from what the handler records in the end:
    // this one address, none of the texts the closed windows held.
    X11Prompt::Key(display, QStringLiteral("F8"));
    ASSERT_NE(desktop.WaitForKeyboardIn(title, true), 0u);
    X11Prompt::Key(display, QStringLiteral("Return"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Searched"), ++searched));
    EXPECT_EQ(DesktopEntryRecorder::NextRecording(),
              QStringList{QStringLiteral("https://example.invalid/?q=a%20b")});
    EXPECT_TRUE(desktop.Engine().Quit());
}
