// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote: the hot key of a group that shows its toggling switches it on, and a panel
// with the group's name floats above the user's window without taking the keyboard and goes
// about 1.35 s later; the group's macro then runs; the same key switches it off and shows the
// panel again. Read and driven as any other client would (xdotool, the window manager's list).
#include <gtest/gtest.h>

#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

TEST(X11EngineGroupToggle, TheGroupsHotKeyShowsTheTogglePanelEachWay)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-toggle-group-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const QString title = QStringLiteral("Quavrel Macro Group Toggle");

    // The panel shows for little more than a second: the window manager's list keeps it.
    X11Prompt::ClientListWatcher windows(display);
    int shown = 0;
    for (const char* state : {"on", "off"})
    {
        SCOPED_TRACE(state);
        X11Prompt::Key(display, QStringLiteral("F8"));
        ++shown;
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return windows.Appearances(title) == shown; }, 15));
        EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !windows.Listed(title); }, 20));
        if (QLatin1String(state) == QLatin1String("on"))
        {
            X11Prompt::Key(display, QStringLiteral("F9"));
            EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Toggled group ran")));
        }
    }
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    EXPECT_TRUE(desktop.Engine().Quit());
}
