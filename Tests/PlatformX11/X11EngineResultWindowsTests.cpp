// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows a text result
// in the text results window, which takes the keyboard; Return, the keypad's Enter and Escape
// each close it, and the keyboard goes back to the window the user was in. Large text shows in
// a panel above the others that leaves the keyboard where it is and goes after its period. Read
// and driven as any other client would: xdotool presses the keys, xwininfo and xprop report
// windows and focus.
#include <gtest/gtest.h>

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
    const QString state = X11Prompt::Tool(display, TestSupport::OutsideProgram("xprop"),
                                          {QStringLiteral("-id"), QString::number(panel), QStringLiteral("_NET_WM_STATE")});
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return X11Prompt::ShownWindow(display, QStringLiteral("Quavrel")) == 0; }, 20));
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    EXPECT_TRUE(desktop.Engine().Quit());
}
