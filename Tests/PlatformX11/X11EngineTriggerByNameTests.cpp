// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the Trigger
// Macro by Name window collapsed to its search row with the keyboard; typing finds the macro
// and opens the list, Return runs it with the text after "//" as its trigger value, and the
// keyboard goes back to the window the user was in. Escape twice closes it without running
// anything, and so does a reload of the macro file while it shows. Everything is read as any
// other client reads it: xdotool types, xwininfo and xprop report the windows and focus, the
// log file says what the macros did.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QRegularExpression>

#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const QString kTitle = QStringLiteral("Trigger Macro By Name");

// The height xwininfo reports for the window; -1 when it cannot tell.
int HeightOfTriggerByName(const QString& display, uint32_t window)
{
    const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(window)});
    const auto match = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
} // namespace

TEST(X11EngineTriggerByName, TypingFindsTheMacroAndReturnRunsItWithTheKeyboardGivenBack)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-trigger-by-name-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    X11Prompt::Key(display, QStringLiteral("F6"));
    const uint32_t window = desktop.WaitForKeyboardIn(kTitle, true);
    ASSERT_NE(window, 0u) << desktop.Describe(kTitle);
    // Twenty macros or more: nothing is listed until something is typed.
    EXPECT_EQ(HeightOfTriggerByName(display, window), 53);

    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("say hel // 42")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return HeightOfTriggerByName(display, window) > 63; }, 15))
        << "height: " << HeightOfTriggerByName(display, window);
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Hello 42")));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(kTitle));

    // Escape empties the field, a second one closes the window; nothing runs.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(desktop.WaitForKeyboardIn(kTitle, true), 0u) << desktop.Describe(kTitle);
    const qsizetype ended = X11Prompt::LogLinesWith(X11Prompt::kMacroEnded);
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("filler")});
    X11Prompt::Key(display, QStringLiteral("Escape"));
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(kTitle));
    // The F6 macro ends once its window has closed.
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::LogLinesWith(X11Prompt::kMacroEnded) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Filler")), 0);
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Hello")), 1);

    // The window offers the last committed search again, so it opens with the list showing.
    // Keys typed into it leave it open (a text that matches nothing collapses it once searched);
    // a reload of the macro file then closes it.
    X11Prompt::Key(display, QStringLiteral("F6"));
    const uint32_t typedInto = desktop.WaitForKeyboardIn(kTitle, true);
    ASSERT_NE(typedInto, 0u) << desktop.Describe(kTitle);
    ASSERT_TRUE(RunMainLoopUntil([&] { return HeightOfTriggerByName(display, typedInto) > 63; }, 15));
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("zzz")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return HeightOfTriggerByName(display, typedInto) == 53; }, 15));
    EXPECT_EQ(X11Prompt::ShownWindow(display, kTitle), typedInto);
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(kTitle));
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::LogLinesWith(X11Prompt::kMacroEnded) > ended + 1; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Hello")), 1);

    EXPECT_TRUE(desktop.Engine().Quit());
}

// Another client grabbing the keyboard for a moment (a hot key of its own, held) takes the keys
// but leaves the focus in the window: the window stays open, and the keys typed once the grab
// ends find the macro.
TEST(X11EngineTriggerByName, AKeyboardGrabElsewhereLeavesTheWindowOpen)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-trigger-by-name-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    X11Prompt::Key(display, QStringLiteral("F6"));
    const uint32_t window = desktop.WaitForKeyboardIn(kTitle, true);
    ASSERT_NE(window, 0u) << desktop.Describe(kTitle);

    X11TestClient grabber(display);
    ASSERT_TRUE(grabber.Ok());
    auto* grab = xcb_grab_keyboard_reply(grabber.Raw(),
                                         xcb_grab_keyboard(grabber.Raw(), 0, grabber.Root(), XCB_CURRENT_TIME,
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                         nullptr);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);
    // Held until the engine has heard that its window is no longer active.
    const ::testing::AssertionResult kept = X11Prompt::Logged(kTitle + QStringLiteral(" stays open: it still holds the X focus"));
    xcb_ungrab_keyboard(grabber.Raw(), XCB_CURRENT_TIME);
    grabber.Sync();
    ASSERT_TRUE(kept) << desktop.Describe(kTitle);
    EXPECT_EQ(X11Prompt::ShownWindow(display, kTitle), window);

    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("say hel // 5")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return HeightOfTriggerByName(display, window) > 63; }, 15))
        << "height: " << HeightOfTriggerByName(display, window);
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Hello 5")));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(kTitle));

    EXPECT_TRUE(desktop.Engine().Quit());
}
