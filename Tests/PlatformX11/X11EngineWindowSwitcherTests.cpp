// The engine program on a private X server with openbox, started on a macro file that python3's
// plistlib wrote, with the Qt test program, then the GTK one, showing two titled windows. Another X client holds
// Control and presses grave through xdotool: the window switcher opens on the window behind the
// front one, drawn square and opaque as no compositing manager runs, and letting go of Control
// makes that window active (read back from _NET_ACTIVE_WINDOW);
// the close key on the selected window closes it (gone from xwininfo's tree). After the switcher
// and a return to the first window, an engine window that closes gives the keyboard back to
// that window (_NET_ACTIVE_WINDOW again), or to the program once that window went. The application
// launcher opens on its hot key, and typing the start of a name and Return launches that
// application from its desktop entry (its window maps).
#include <gtest/gtest.h>

#include <optional>

#include <QFile>
#include <QScopeGuard>

#include <QDir>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "Platform/Folders.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "X11TestClient.h"
#include "X11WindowCapture.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

const QString kWindowSwitcherTitle = QStringLiteral("Quavrel Window Switcher");

QString ToolInX11EngineWindowSwitcher(const QString& display, const TestSupport::OutsideProgram& program,
                                      const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString XdotoolForWindows(const QString& display, const QStringList& arguments)
{
    return ToolInX11EngineWindowSwitcher(display, OutsideProgram("xdotool"), arguments);
}

// Titles of the windows the window manager lists, and the active one's, read on a connection of
// the test's own.
class WindowReader
{
public:
    explicit WindowReader(const QString& display) : mClient(display) {}
    bool Ok() const { return mClient.Ok(); }

    QString Title(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            mClient.Raw(),
            xcb_get_property(mClient.Raw(), 0, window, mClient.Atom("_NET_WM_NAME"), XCB_ATOM_ANY, 0, 1024), nullptr);
        QString title;
        if (reply && reply->format == 8)
            title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                      xcb_get_property_value_length(reply));
        std::free(reply);
        return title;
    }
    QString ActiveTitle()
    {
        const xcb_window_t active = mClient.ActiveWindow();
        return active ? Title(active) : QString();
    }
    bool Lists(const QString& title)
    {
        for (const uint32_t window : mClient.Values(mClient.Root(), "_NET_CLIENT_LIST"))
            if (Title(window) == title)
                return true;
        return false;
    }

private:
    X11TestClient mClient;
};

QString WriteWindowSwitcherMacroFile()
{
    const QString path = QDir::temp().filePath(QStringLiteral("WindowSwitcherMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-window-switcher-macros.py")), path});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// The engine on the switcher's macros beside the test program's two windows, "First Window"
// in front, and what a user does to them, done as another client does it.
class EngineBesideTwoWindows
{
public:
    EngineBesideTwoWindows(const QString& display, TestSupport::AccessibleToolkit toolkit)
        : mDisplay(display), mToolkit(toolkit), mReader(display), mClient(display)
    {
    }

    ::testing::AssertionResult Start()
    {
        const QString file = WriteWindowSwitcherMacroFile();
        if (file.isEmpty())
            return ::testing::AssertionFailure() << "no macro file";
        if (auto started = TestSupport::StartEngineOnX11(mEngine, {.path = file}, QStringLiteral("EngineWindowHandling"));
            !started)
            return started;
        if (auto launched = mEngine.WaitUntilLaunched(); !launched)
            return launched;
        if (!mReader.Ok() || !mClient.Ok())
            return ::testing::AssertionFailure() << "the test's own X connections failed";
        mProgram.emplace(mDisplay,
                         QStringList{QStringLiteral("--window-title"), QStringLiteral("First Window"),
                                     QStringLiteral("--second-window"), QStringLiteral("Second Window")},
                         mToolkit);
        if (auto ready = mProgram->WaitUntilReady(); !ready)
            return ready;
        if (!RunMainLoopUntil([&] { return mReader.Lists(QStringLiteral("Second Window")); }, 20))
            return ::testing::AssertionFailure() << "the second window was never listed";
        if (!Activate(QStringLiteral("Second Window")) || !Activate(QStringLiteral("First Window")))
            return ::testing::AssertionFailure() << "the windows did not take the keyboard in turn";
        return ::testing::AssertionSuccess();
    }

    // The shown window titled `title`, as xdotool finds it; 0 for none.
    uint32_t WindowTitled(const QString& title)
    {
        return XdotoolForWindows(mDisplay, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
            .section(u'\n', 0, 0)
            .toUInt();
    }
    // Makes the window titled `title` active as a pager does; whether it became the active one.
    bool Activate(const QString& title)
    {
        XdotoolForWindows(mDisplay, {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                     QString::number(WindowTitled(title))});
        return WaitForActive(title);
    }
    bool WaitForActive(const QString& title)
    {
        return RunMainLoopUntil([&] { return mReader.ActiveTitle() == title; }, 20);
    }
    // Holds Control and presses grave: the window switcher opens (its `count`th run) and stays
    // while Control is held.
    ::testing::AssertionResult HoldControlAndPressGrave(int count)
    {
        XdotoolForWindows(mDisplay, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
        XdotoolForWindows(mDisplay, {QStringLiteral("key"), QStringLiteral("grave")});
        if (auto ran = mRuns.WaitFor(QStringLiteral("Windows"), count, 20); !ran)
            return ran;
        if (!RunMainLoopUntil([&] { return mReader.Lists(kWindowSwitcherTitle); }, 20))
            return ::testing::AssertionFailure() << "the window switcher did not show";
        return ::testing::AssertionSuccess();
    }

    WindowReader& Reader() { return mReader; }
    X11TestClient& Client() { return mClient; }

private:
    QString mDisplay;
    TestSupport::AccessibleToolkit mToolkit;
    EngineMacroRuns mRuns;
    EngineOnX11 mEngine;
    WindowReader mReader;
    X11TestClient mClient;
    std::optional<TestSupport::AccessibleTestApplication> mProgram;
};

class X11EngineWindowSwitcher : public ::testing::TestWithParam<TestSupport::AccessibleToolkit>
{
};

TEST_P(X11EngineWindowSwitcher, ControlGraveChoosesTheWindowBehindAndCloseKeyClosesIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (GetParam() == TestSupport::AccessibleToolkit::Gtk)
    {
        QV_REQUIRE_GTK_TEST_PROGRAM();
    }
    EngineBesideTwoWindows desktop(display, GetParam());
    ASSERT_TRUE(desktop.Start());
    WindowReader& reader = desktop.Reader();

    // Opens on the window behind the front one; letting go of Control makes it active. No
    // compositing manager runs here: the panel is square and opaque, its corner the colour along
    // its edge, not black.
    ASSERT_TRUE(desktop.HoldControlAndPressGrave(1));
    const QRect place = X11Capture::Place(display, desktop.WindowTitled(kWindowSwitcherTitle));
    ASSERT_FALSE(place.isEmpty());
    X11Capture::Pixels panel;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            panel = X11Capture::CapturedScreen(display).Cut(place);
            return !panel.Null() && panel.At(1, 1) != 0 && panel.At(1, 1) == panel.At(1, panel.height / 2);
        },
        20))
        << std::hex << "corner " << (panel.Null() ? 0 : panel.At(1, 1)) << ", edge "
        << (panel.Null() ? 0 : panel.At(1, panel.height / 2));
    XdotoolForWindows(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(desktop.WaitForActive(QStringLiteral("Second Window"))) << reader.ActiveTitle().toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(kWindowSwitcherTitle); }, 20));

    // Now the first window is behind: marked to close, it goes.
    ASSERT_TRUE(desktop.HoldControlAndPressGrave(2));
    XdotoolForWindows(display, {QStringLiteral("key"), QStringLiteral("q")});
    XdotoolForWindows(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(QStringLiteral("First Window")); }, 20));
    EXPECT_FALSE(ToolInX11EngineWindowSwitcher(display, OutsideProgram("xwininfo"),
                                               {QStringLiteral("-root"), QStringLiteral("-tree")})
                     .contains(QLatin1String("\"First Window\"")))
        << "as xwininfo reads the tree";
    EXPECT_TRUE(reader.Lists(QStringLiteral("Second Window")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(kWindowSwitcherTitle); }, 20));
}

// The switcher chooses the window behind, the user goes back to the first one, and an engine
// window (Trigger Macro by Name) opens and closes: the keyboard goes back to that window,
// not to the one the switcher chose, which is where a paste would otherwise land. When the window
// the user was in closes while the engine window shows, the program's other window gets it.
TEST_P(X11EngineWindowSwitcher, EngineWindowsGiveTheKeyboardBackToTheWindowTheUserWasIn)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (GetParam() == TestSupport::AccessibleToolkit::Gtk)
    {
        QV_REQUIRE_GTK_TEST_PROGRAM();
    }
    const QString byName = QStringLiteral("Trigger Macro By Name");
    EngineBesideTwoWindows desktop(display, GetParam());
    ASSERT_TRUE(desktop.Start());
    WindowReader& reader = desktop.Reader();

    const uint32_t first = desktop.WindowTitled(QStringLiteral("First Window"));
    const uint32_t second = desktop.WindowTitled(QStringLiteral("Second Window"));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_TRUE(desktop.HoldControlAndPressGrave(1));
    XdotoolForWindows(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    ASSERT_TRUE(desktop.WaitForActive(QStringLiteral("Second Window"))) << reader.ActiveTitle().toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(kWindowSwitcherTitle); }, 20));
    // The switcher asks for its choice again once the window manager has caught up: going back
    // to the first window before that would be undone.
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("WSHUDController chosen window 0x%1 in front again").arg(second, 0, 16)));

    // The user goes back to the first window (as a pager or the window list does it).
    ASSERT_TRUE(desktop.Activate(QStringLiteral("First Window"))) << reader.ActiveTitle().toStdString();

    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_TRUE(desktop.WaitForActive(byName)) << reader.ActiveTitle().toStdString();
    // Escape in the empty search field closes the window without running anything.
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(byName) && reader.ActiveTitle() == QLatin1String("First Window"); }, 20))
        << "active: " << reader.ActiveTitle().toStdString();

    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_TRUE(desktop.WaitForActive(byName)) << reader.ActiveTitle().toStdString();
    desktop.Client().Close(first);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(QStringLiteral("First Window")); }, 20));
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(byName) && reader.ActiveTitle() == QLatin1String("Second Window"); }, 20))
        << "active: " << reader.ActiveTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, X11EngineWindowSwitcher,
                         ::testing::Values(TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk),
                         [](const auto& info) { return std::string(TestSupport::ToolkitName(info.param)); });

TEST(X11EngineApplicationLauncher, TypingTheStartOfANameAndReturnLaunchesIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString folder = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(folder);
    TestSupport::WriteFile(folder + QStringLiteral("/qvlaunch-apricot.desktop"),
                           QByteArray("[Desktop Entry]\nType=Application\nName=Apricot Note\n"
                                      "Exec=xmessage -name ApricotNote Apricot\nStartupWMClass=ApricotNote\n"));
    const auto removeEntry = qScopeGuard([&] { QFile::remove(folder + QStringLiteral("/qvlaunch-apricot.desktop")); });
    const QString file = WriteWindowSwitcherMacroFile();
    ASSERT_FALSE(file.isEmpty());
    EngineMacroRuns runs;
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = file}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    WindowReader reader(display);
    // The window of the launched program; 0 while there is none.
    const auto launchedWindow = [&]() -> uint32_t
    {
        for (const uint32_t window : client.Values(client.Root(), "_NET_CLIENT_LIST"))
        {
            auto* reply = xcb_get_property_reply(
                client.Raw(), xcb_get_property(client.Raw(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                nullptr);
            const bool match = reply && QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                                   xcb_get_property_value_length(reply))
                                            .startsWith("ApricotNote");
            std::free(reply);
            if (match)
                return window;
        }
        return 0;
    };
    const auto launched = [&] { return launchedWindow() != 0; };
    // The display is shared by the tests of this process: the launched program leaves it with
    // the test, its connection closed by the server.
    const auto endLaunched = qScopeGuard(
        [&]
        {
            for (uint32_t window = launchedWindow(); window; window = launchedWindow())
            {
                xcb_kill_client(client.Raw(), window);
                xcb_flush(client.Raw());
                if (!RunMainLoopUntil([&] { return launchedWindow() != window; }, 20))
                    break;
            }
        });
    ASSERT_FALSE(launched());

    const QString launcherTitle = QStringLiteral("Quavrel Application Launcher");
    XdotoolForWindows(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    XdotoolForWindows(display, {QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Launcher"), 1, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.Lists(launcherTitle); }, 20));
    XdotoolForWindows(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(reader.Lists(launcherTitle)) << "letting go does not commit";
    // Listed is not yet focused: keys typed before the launcher has the input focus go elsewhere.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return reader.Title(XdotoolForWindows(display, {QStringLiteral("getwindowfocus")}).toUInt()) ==
                   launcherTitle;
        },
        60))
        << "the launcher never had the keyboard";
    XdotoolForWindows(display, {QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("p"),
                                QStringLiteral("Return")});
    // The program launched starts from cold: the bound only stops a hang.
    EXPECT_TRUE(RunMainLoopUntil(launched, 60));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(launcherTitle); }, 20));
}

} // namespace
