// The engine program on a private X server with openbox, started on a macro file that python3's
// plistlib wrote, with the Qt test program, then the GTK one, showing two titled windows. Another X client holds
// Control and presses grave through xdotool: the window switcher opens on the window behind the
// front one, letting go of Control makes that window active (read back from _NET_ACTIVE_WINDOW);
// the close key on the selected window closes it (gone from xwininfo's tree). The application
// launcher opens on its hot key, and typing the start of a name and Return launches that
// application from its desktop entry (its window maps).
#include <gtest/gtest.h>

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
#include "X11TestClient.h"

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
    const QString file = WriteWindowSwitcherMacroFile();
    ASSERT_FALSE(file.isEmpty());
    EngineMacroRuns runs;
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = file}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    WindowReader reader(display);
    ASSERT_TRUE(reader.Ok());
    TestSupport::AccessibleTestApplication program(
        display, {QStringLiteral("--window-title"), QStringLiteral("First Window"), QStringLiteral("--second-window"),
                  QStringLiteral("Second Window")},
        GetParam());
    ASSERT_TRUE(program.WaitUntilReady());
    const auto activate = [&](const QString& title)
    {
        const QString window = XdotoolForWindows(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                           QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                                   .section(u'\n', 0, 0);
        XdotoolForWindows(display, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        return RunMainLoopUntil([&] { return reader.ActiveTitle() == title; }, 10);
    };
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.Lists(QStringLiteral("Second Window")); }, 20));
    ASSERT_TRUE(activate(QStringLiteral("Second Window")));
    ASSERT_TRUE(activate(QStringLiteral("First Window")));

    // Opens on the window behind the front one; letting go of Control makes it active.
    XdotoolForWindows(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    XdotoolForWindows(display, {QStringLiteral("key"), QStringLiteral("grave")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Windows"), 1, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.Lists(kWindowSwitcherTitle); }, 20));
    XdotoolForWindows(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ActiveTitle() == QLatin1String("Second Window"); }, 20))
        << reader.ActiveTitle().toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.Lists(kWindowSwitcherTitle); }, 20));

    // Now the first window is behind: marked to close, it goes.
    XdotoolForWindows(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    XdotoolForWindows(display, {QStringLiteral("key"), QStringLiteral("grave")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Windows"), 2, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.Lists(kWindowSwitcherTitle); }, 20));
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
