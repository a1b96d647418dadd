// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the alert,
// which takes the keyboard; Return continues the macro and the keyboard goes back to the window
// the user was in; Escape stops the macro before its next action. Other hot keys show, update
// and close the progress panel, which never takes the keyboard. Everything is read as any other
// client reads it: xdotool presses the keys, xwininfo and xprop report the windows and focus.
#include <gtest/gtest.h>

#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using TestSupport::RunMainLoopUntil;

TEST(X11EnginePrompts, TheAlertTakesTheKeyboardAndGivesItBackAndTheProgressPanelLeavesIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-prompt-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const xcb_window_t editor = desktop.UsersWindow();

    // The hot key shows the alert over the window the user is in, with the keyboard.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(desktop.WaitForKeyboardIn(QStringLiteral("Quavrel")), 0u)
        << "active: " << X11Prompt::ActiveWindow(display);

    // Return continues the macro; the window the user was in has the keyboard again.
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: After alert Continue")));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(QStringLiteral("Quavrel")));

    // Escape stops the macro: it ends without its next action.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(desktop.WaitForKeyboardIn(QStringLiteral("Quavrel")), 0u);
    const qsizetype ended = X11Prompt::LogLinesWith(X11Prompt::kMacroEnded);
    X11Prompt::Key(display, QStringLiteral("Escape"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::LogLinesWith(X11Prompt::kMacroEnded) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: After alert")), 1) << "the stopped macro went on";
    EXPECT_TRUE(desktop.WaitForKeyboardBack(QStringLiteral("Quavrel")));

    // 30 shows the panel, 60 updates the same one, 100 closes it; the keyboard stays put.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Progress 30")));
    uint32_t panel = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (panel = X11Prompt::ShownWindow(display, QStringLiteral("Progress"))) != 0; }, 15));
    EXPECT_EQ(X11Prompt::ActiveWindow(display), editor);
    X11Prompt::Key(display, QStringLiteral("F8"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Progress 60")));
    EXPECT_EQ(X11Prompt::ShownWindow(display, QStringLiteral("Progress")), panel);
    EXPECT_EQ(X11Prompt::ActiveWindow(display), editor);
    X11Prompt::Key(display, QStringLiteral("F9"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Progress 100")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return X11Prompt::ShownWindow(display, QStringLiteral("Progress")) == 0; }, 15));
    EXPECT_EQ(X11Prompt::ActiveWindow(display), editor);

    EXPECT_TRUE(desktop.Engine().Quit());
}
