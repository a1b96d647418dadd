// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, in which three macros share F6, while another client's window has the
// keyboard: F6 shows the conflict palette, which leaves the keyboard where it is; "o" narrows it
// to the two Copy macros and "l" runs "Copy Line", after which the palette goes and F6 is the
// engine's own hot key again (it shows the palette once more); Escape closes it. Show Palette of
// Macros waits until a position key has run the first macro it offered. Read and driven
// as any other client would: xdotool presses the keys, xwininfo and xprop report windows.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

TEST(X11EngineConflictPalette, LettersNarrowAndChooseAndEscapeCloses)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-conflict-palette-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const QString title = QStringLiteral("F6");
    const auto waitShown = [&] {
        uint32_t palette = 0;
        TestSupport::RunMainLoopUntil([&] { return (palette = X11Prompt::ShownWindow(display, title)) != 0; }, 15);
        return palette;
    };
    const auto waitGone = [&] {
        return TestSupport::RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, title) == 0; }, 15);
    };

    X11Prompt::Key(display, QStringLiteral("F6"));
    const uint32_t palette = waitShown();
    ASSERT_NE(palette, 0u) << TestSupport::LogLines().join('\n').toStdString();
    const QString hints = X11Prompt::Tool(display, TestSupport::OutsideProgram("xprop"),
                                          {QStringLiteral("-id"), QString::number(palette), QStringLiteral("WM_HINTS")});
    EXPECT_TRUE(hints.contains(QStringLiteral("False"))) << "never takes the keyboard: " << hints.toStdString();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());

    // Narrowed to two entries, the palette is smaller; only then are its new keys taken.
    const auto size = [&](uint32_t window) {
        const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                             {QStringLiteral("-id"), QString::number(window)});
        const auto match = QRegularExpression(QStringLiteral("Width: (\\d+)\\s+Height: (\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1) + QLatin1Char('x') + match.captured(2) : QString();
    };
    const QString before = size(palette);
    ASSERT_FALSE(before.isEmpty());
    X11Prompt::Key(display, QStringLiteral("o"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const uint32_t shown = X11Prompt::ShownWindow(display, title);
            return shown != 0 && !size(shown).isEmpty() && size(shown) != before;
        },
        15))
        << "still " << before.toStdString();
    X11Prompt::Key(display, QStringLiteral("l"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Ran Copy Line")));
    EXPECT_TRUE(waitGone());
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Ran ")), 1);

    // F6 is the engine's own again: the palette comes back; Escape closes it.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(waitShown(), 0u);
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(waitGone());
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Ran ")), 1);
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());

    // Show Palette of Macros waits for the choice: position 1 runs the first macro offered.
    X11Prompt::Key(display, QStringLiteral("F7"));
    uint32_t offered = 0;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (offered = X11Prompt::ShownWindow(display, QStringLiteral("Macros"))) != 0; }, 15));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Offer done")), 0);
    X11Prompt::Key(display, QStringLiteral("1"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Offer done")));
    // The chosen macro runs on its own, beside the action that ends.
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Ran Copy Line"), 2));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Ran Cut")), 0);
    EXPECT_TRUE(desktop.Engine().Quit());
}
