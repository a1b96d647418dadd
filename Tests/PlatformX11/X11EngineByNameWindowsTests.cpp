// The engine program on a private X server with openbox and the accessibility bus, started on a
// macro file python3's plistlib wrote, while a test program (Qt Widgets, then GTK) has the
// keyboard in its text field: a hot key shows Paste by Name over the clipboard history, typing
// finds a clipboard, Return, and the program's field reports the pasted text; another shows
// Select Menu by Name over the program's menu bar, xdotool types words of a nested item and its
// menus, Return, and the program reports the item chosen. Escape closes each window and fails
// its action. Everything is read as any other client reads it: xdotool types, xwininfo and
// xprop report windows and focus, the programs say what happened to them, the log file says
// what the macros did.
#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::AccessibleTestApplication;
using TestSupport::AccessibleToolkit;
using TestSupport::RunMainLoopUntil;

namespace X11EngineByNameWindowsTests
{
const QString kMenuTitle = QStringLiteral("Select Menu By Name");
const QString kPasteTitle = QStringLiteral("Paste By Name");

// Waits until the window titled `title` shows and has the keyboard; its id, or 0.
uint32_t WaitForByNameWindow(const QString& display, const QString& title)
{
    uint32_t window = 0;
    RunMainLoopUntil(
        [&]
        {
            window = X11Prompt::ShownWindow(display, title);
            return window != 0 && X11Prompt::FocusWindow(display) != 0 &&
                   X11Prompt::ActiveWindow(display) == window;
        },
        20);
    return window;
}

// Waits until the window titled `title` has gone and `program`'s window is active again.
::testing::AssertionResult WaitForKeyboardBackIn(const QString& display, const QString& title, uint32_t program)
{
    if (RunMainLoopUntil(
            [&] { return X11Prompt::ShownWindow(display, title) == 0 && X11Prompt::ActiveWindow(display) == program; },
            15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << title.toStdString() << " still shows or the keyboard is elsewhere";
}

class X11EngineByNameWindows : public ::testing::TestWithParam<AccessibleToolkit>
{
};

TEST_P(X11EngineByNameWindows, MenusAreSelectedAndClipboardsPastedIntoTheProgramInFront)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (GetParam() == AccessibleToolkit::Gtk)
    {
        QV_REQUIRE_GTK_TEST_PROGRAM();
    }
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-by-name-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    // The program's own window, by its title: on a server earlier tests used, another client's
    // window may be the active one until the program's takes over.
    const QString programTitle = QStringLiteral("By Name Target");
    AccessibleTestApplication program(
        display, {QStringLiteral("--focus-field"), QStringLiteral("--window-title"), programTitle}, GetParam());
    ASSERT_TRUE(program.WaitUntilReady());
    uint32_t programWindow = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            programWindow = X11Prompt::ShownWindow(display, programTitle);
            return programWindow != 0 && X11Prompt::ActiveWindow(display) == programWindow;
        },
        15));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"),
                                                       QStringLiteral("5A1E4B00-0000-4000-8000-000000000010")}});
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Seeded")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == programWindow; }, 15));

    // The clipboard found by typing is pasted into the field that had the keyboard.
    X11Prompt::Key(display, QStringLiteral("F9"));
    ASSERT_NE(WaitForByNameWindow(display, kPasteTitle), 0u) << "active: " << X11Prompt::ActiveWindow(display);
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("pasted")});
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("text pasted words"), 20))
        << program.Lines().join(" | ").toStdString();
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Pasted pasted")));
    EXPECT_TRUE(WaitForKeyboardBackIn(display, kPasteTitle, programWindow));

    // Escape on the empty field closes each window and fails its action (Paste by Name offers
    // its last search again, which the first Escape empties).
    for (const auto& [key, title, failure, escapes] :
         {std::tuple{QStringLiteral("F9"), kPasteTitle, QStringLiteral("Paste By Name was cancelled"), 2},
          std::tuple{QStringLiteral("F8"), kMenuTitle, QStringLiteral("Select Menu By Name was cancelled"), 1}})
    {
        SCOPED_TRACE(title.toStdString());
        X11Prompt::Key(display, key);
        ASSERT_NE(WaitForByNameWindow(display, title), 0u);
        for (int i = 0; i < escapes; ++i)
            X11Prompt::Key(display, QStringLiteral("Escape"));
        EXPECT_TRUE(X11Prompt::Logged(failure));
        EXPECT_TRUE(WaitForKeyboardBackIn(display, title, programWindow));
    }

    // Words of the menus above the item and of the item itself find it together. (Last: the
    // program's menus close in their own time after the item is chosen.)
    X11Prompt::Key(display, QStringLiteral("F8"));
    ASSERT_NE(WaitForByNameWindow(display, kMenuTitle), 0u) << "active: " << X11Prompt::ActiveWindow(display);
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("deeper gam")});
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("menu File > Open Recent > Deeper > Gamma"), 20))
        << program.Lines().join(" | ").toStdString();
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Menu deeper gam")));
    EXPECT_TRUE(WaitForKeyboardBackIn(display, kMenuTitle, programWindow));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Menu")), 1);
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Pasted")), 1);
    EXPECT_EQ(program.Count(QStringLiteral("text pasted words")), 1);

    EXPECT_TRUE(engine.Quit());
}

INSTANTIATE_TEST_SUITE_P(Toolkits, X11EngineByNameWindows,
                         ::testing::Values(AccessibleToolkit::Qt, AccessibleToolkit::Gtk),
                         [](const auto& info) { return std::string(TestSupport::ToolkitName(info.param)); });

} // namespace X11EngineByNameWindowsTests
