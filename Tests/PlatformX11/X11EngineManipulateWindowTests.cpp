// The engine program on a private X server with openbox, started on a macro file as a user starts
// it, moves, resizes, centres, zooms, minimises, selects and closes the windows of another client
// when the editor has it run Manipulate Window macros (from a file python3's plistlib wrote, checked
// with xwininfo, xprop and xdotool). Without a window manager the desktop configures, maps and unmaps the
// windows itself, and zooming is not available.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "Platform/X11/X11Desktop.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineManipulateWindow(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The macro file as a tool that shares no code with the engine writes it; `foreign` is a window
// of another program that the engine-window target is given.
QString WriteMacroFile(xcb_window_t foreign)
{
    const QString path = QDir::temp().filePath(QStringLiteral("ManipulateWindowMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-manipulate-window-macros.py")), path,
                  QString::number(foreign)});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// The standard tools' view of the display, as a user checking by hand would see it.
QString ToolInX11EngineManipulateWindow(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

int Field(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The frame (decorations included) from xwininfo's absolute corner and size of the client and
// xprop's _NET_FRAME_EXTENTS; an unmapped window has none.
QRect ToolFrame(const QString& display, xcb_window_t window)
{
    const QString id = QString::number(window);
    const QString info = ToolInX11EngineManipulateWindow(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), id});
    const QString extents =
        ToolInX11EngineManipulateWindow(display, OutsideProgram("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    // Without a window manager there are no decorations and no extents.
    const auto match = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    const int left = match.captured(1).toInt(), right = match.captured(2).toInt();
    const int top = match.captured(3).toInt(), bottom = match.captured(4).toInt();
    return QRect(Field(info, QStringLiteral("Absolute upper-left X")) - left,
                 Field(info, QStringLiteral("Absolute upper-left Y")) - top,
                 Field(info, QStringLiteral("Width")) + left + right, Field(info, QStringLiteral("Height")) + top + bottom);
}

QString MapState(const QString& display, xcb_window_t window)
{
    const QString info = ToolInX11EngineManipulateWindow(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return QRegularExpression(QStringLiteral("Map State: (\\w+)")).match(info).captured(1);
}

QString WindowState(const QString& display, xcb_window_t window)
{
    const QString state =
        ToolInX11EngineManipulateWindow(display, OutsideProgram("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")});
    return QRegularExpression(QStringLiteral("window state: (\\w+)")).match(state).captured(1);
}

QString ActiveWindow(const QString& display)
{
    return ToolInX11EngineManipulateWindow(display, OutsideProgram("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
}

QString Describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool LoggedInX11EngineManipulateWindow(const QString& line)
{
    return TestSupport::LogLines().contains(line);
}

// Earlier tests of the process write the same lines to the same log file: a run is waited for by
// its own line.
qsizetype LogCountInX11EngineManipulateWindow(const QString& line)
{
    return TestSupport::LogLines().count(line);
}

// Has the engine run the macro `n` and waits for it to log `line` once more (unless `wait` is
// false); `before` is how often the line was there.
::testing::AssertionResult RunMacroInX11EngineManipulateWindow(EngineMacroRuns& runs, int n, const QString& name, const QString& line,
                                    qsizetype* before = nullptr)
{
    const qsizetype had = LogCountInX11EngineManipulateWindow(line);
    if (before)
        *before = had;
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineManipulateWindow(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (before || RunMainLoopUntil([&] { return LogCountInX11EngineManipulateWindow(line) > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the macro " << name.toStdString() << " did not log "
                                         << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

bool FailureLogged(const QString& message)
{
    const QString ending = QStringLiteral(" failed: ") + message;
    for (const QString& line : TestSupport::LogLines())
        if (line.endsWith(ending))
            return true;
    return false;
}

// A window whose client takes WM_DELETE_WINDOW, on a connection of its own.
xcb_window_t MakeClosableWindow(X11TestClient& other, qint64 owner)
{
    const xcb_window_t window = other.MakeWindow(QRect(700, 100, 150, 80), owner);
    other.SetTitle(window, QStringLiteral("Delta Window"));
    const xcb_atom_t deleteWindow = other.Atom("WM_DELETE_WINDOW");
    xcb_change_property(other.Raw(), XCB_PROP_MODE_REPLACE, window, other.Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    other.Sync();
    return window;
}

// Waits until `window`'s client has been asked to close it (and then does so) and `line` has
// been logged once more than the `before` times it was.
bool ClosedWhenAsked(X11TestClient& other, xcb_window_t window, const QString& line, qsizetype before)
{
    const xcb_atom_t deleteWindow = other.Atom("WM_DELETE_WINDOW");
    bool closed = false;
    return RunMainLoopUntil(
        [&]
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(other.Raw()))
            {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                    reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow)
                {
                    xcb_destroy_window(other.Raw(), window);
                    other.Sync();
                    closed = true;
                }
                std::free(event);
            }
            return closed && LogCountInX11EngineManipulateWindow(line) > before;
        },
        20);
}

bool Viewable(X11TestClient& client, xcb_window_t window)
{
    auto* reply = xcb_get_window_attributes_reply(client.Raw(), xcb_get_window_attributes(client.Raw(), window),
                                                  nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

void ArrangeWindows(const QString& display)
{
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    // Two monitors side by side: a window straddling them is centred on the one holding more of it.
    ASSERT_TRUE(client.SetMonitors({QRect(0, 0, 900, 1080), QRect(900, 0, 1020, 1080)}));
    // The windows belong to a process of their own, as another program's would.
    QProcess owner;
    owner.start(OutsideProgram("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(owner.waitForStarted());
    const xcb_window_t alpha = client.MakeWindow(QRect(10, 10, 200, 100), owner.processId());
    const xcb_window_t beta = client.MakeWindow(QRect(300, 300, 200, 100), owner.processId());
    const xcb_window_t gamma = client.MakeWindow(QRect(500, 500, 200, 100), owner.processId());
    client.SetTitle(alpha, QStringLiteral("Alpha Window"));
    client.SetTitle(beta, QStringLiteral("Beta Window"));
    client.SetTitle(gamma, QStringLiteral("Gamma Window"));
    // A window whose client takes WM_DELETE_WINDOW, on a connection of its own: it goes away
    // when its client has been asked. Made first, so that the window manager's focusing of a new
    // window cannot come after a later activation.
    X11TestClient other(display);
    const xcb_window_t delta = MakeClosableWindow(other, owner.processId());
    // Their owner is the front application: the macros target its windows.
    client.Activate(alpha);
    ASSERT_TRUE(RunMainLoopUntil([&] { return ActiveWindow(display) == QString::number(alpha); }, 10))
        << ActiveWindow(display).toStdString();
    const QString macroFile = WriteMacroFile(alpha);
    ASSERT_FALSE(macroFile.isEmpty());

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macroFile}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;
    ASSERT_TRUE(RunMacroInX11EngineManipulateWindow(runs, 10, QStringLiteral("Arrange"), QStringLiteral("Log: Windows arranged")));

    // Frames are the window manager's frames: the corner and the whole size are where asked.
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(alpha) == QRect(100, 120, 300, 200); }, 10))
        << client.TopLevelRect(alpha).x() << "," << client.TopLevelRect(alpha).y() << " "
        << client.TopLevelRect(alpha).width() << "x" << client.TopLevelRect(alpha).height();
    const xcb_atom_t maxVert = client.Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto state = client.Values(beta, "_NET_WM_STATE");
            return std::find(state.begin(), state.end(), maxVert) != state.end();
        },
        10));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto state = client.Values(gamma, "WM_STATE");
            return !state.empty() && state.front() == 3; // IconicState
        },
        10));
    // An iconic frame is folded away; the client keeps the size asked for less the decorations.
    const auto extents = client.Values(gamma, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    auto* geometry = xcb_get_geometry_reply(client.Raw(), xcb_get_geometry(client.Raw(), gamma), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(QSize(geometry->width, geometry->height),
              QSize(220 - int(extents[0] + extents[1]), 110 - int(extents[2] + extents[3])));
    std::free(geometry);

    client.Activate(alpha);
    ASSERT_TRUE(RunMainLoopUntil([&] { return client.ActiveWindow() == alpha; }, 10));
    qsizetype tidied = 0;
    ASSERT_TRUE(RunMacroInX11EngineManipulateWindow(runs, 11, QStringLiteral("Tidy"), QStringLiteral("Log: Windows tidied"), &tidied));
    ASSERT_TRUE(ClosedWhenAsked(other, delta, QStringLiteral("Log: Windows tidied"), tidied));
    EXPECT_TRUE(client.TopLevelRect(delta).isNull()) << "the closed window is gone";
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(alpha) == QRect(110, 100, 320, 210); }, 10))
        << client.TopLevelRect(alpha).x() << "," << client.TopLevelRect(alpha).y() << " "
        << client.TopLevelRect(alpha).width() << "x" << client.TopLevelRect(alpha).height();
    // Restored, and centred on the point: 960 - 220 / 2 - 0.1 and 540 - 110 / 2 - 0.1, rounded.
    EXPECT_TRUE(RunMainLoopUntil([&] { return Viewable(client, gamma); }, 10));
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(gamma) == QRect(850, 485, 220, 110); }, 10))
        << client.TopLevelRect(gamma).x() << "," << client.TopLevelRect(gamma).y() << " "
        << client.TopLevelRect(gamma).width() << "x" << client.TopLevelRect(gamma).height();

    // Alpha in front again: the first window of the list is alpha.
    client.Activate(alpha);
    ASSERT_TRUE(RunMainLoopUntil([&] { return ActiveWindow(display) == QString::number(alpha); }, 10));
    ASSERT_TRUE(RunMacroInX11EngineManipulateWindow(runs, 12, QStringLiteral("Finish"), QStringLiteral("Log: Windows finished")));
    // Half as wide and twice as tall, in place.
    EXPECT_TRUE(RunMainLoopUntil([&] { return ToolFrame(display, alpha) == QRect(110, 100, 160, 420); }, 10))
        << Describe(ToolFrame(display, alpha)).toStdString();
    EXPECT_TRUE(FailureLogged(QStringLiteral("Manipulate Window failed to find window with index 0")));
    EXPECT_TRUE(FailureLogged(QStringLiteral("Manipulate Window Image failed to evaluate x+")));
    // Gamma (850..1070) lies mostly on the second monitor: 900 + (1020 - 220) / 2 - 0.1, rounded.
    EXPECT_TRUE(RunMainLoopUntil([&] { return ToolFrame(display, gamma) == QRect(1300, 485, 220, 110); }, 10))
        << Describe(ToolFrame(display, gamma)).toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return WindowState(display, beta) == QStringLiteral("Iconic"); }, 10))
        << "the toggle minimises a window that is not minimised";
    EXPECT_TRUE(RunMainLoopUntil([&] { return ActiveWindow(display) == QString::number(gamma); }, 10))
        << "the selected window is the active one, not its application's front window before";
    EXPECT_TRUE(FailureLogged(QStringLiteral("Manipulate Window failed to find engine window with id “”")));
    EXPECT_TRUE(FailureLogged(
        QStringLiteral("Manipulate Window failed to find engine window with id “%1”").arg(alpha)))
        << "another program's window is not the engine's";
    EXPECT_EQ(ToolFrame(display, alpha).topLeft(), QPoint(110, 100)) << "alpha was not moved to 0,0";

    ASSERT_TRUE(RunMacroInX11EngineManipulateWindow(runs, 13, QStringLiteral("Restore"), QStringLiteral("Log: Windows restored")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return WindowState(display, beta) == QStringLiteral("Normal") &&
                     MapState(display, beta) == QStringLiteral("IsViewable"); },
        10))
        << "the toggle restores a minimised window";

    EXPECT_TRUE(engine.Quit());
    owner.kill();
    owner.waitForFinished();
}

} // namespace

TEST(X11EngineManipulateWindow, MacroArrangesAnotherClientsWindowsUnderAWindowManager)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ArrangeWindows(display);
}

// Without a window manager the desktop moves, resizes, unmaps and maps the client's window
// itself; zooming fails with its reason.
TEST(X11EngineManipulateWindow, DesktopControlsWindowsWithoutAWindowManager)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    ASSERT_FALSE(desktop->HasWindowManager());
    const xcb_window_t window = client.MakeWindow(QRect(10, 20, 200, 100), 0);
    client.SetTitle(window, QStringLiteral("Plain"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !desktop->Windows()->empty(); }));

    EXPECT_TRUE(desktop->SetWindowOrigin(window, QPointF(40, 50)).ok());
    EXPECT_TRUE(desktop->SetWindowSize(window, QSizeF(320, 240)).ok());
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(window) == QRect(40, 50, 320, 240); }));
    const auto zoom = desktop->ZoomWindow(window);
    ASSERT_FALSE(zoom.ok());
    EXPECT_EQ(zoom.error(), QStringLiteral("Zooming windows is not available on this system without a window manager"));

    EXPECT_TRUE(desktop->SetWindowMinimized(window, true).ok());
    EXPECT_TRUE(RunMainLoopUntil([&] { return !Viewable(client, window); }));
    EXPECT_TRUE(*desktop->IsWindowMinimized(window));
    EXPECT_TRUE(desktop->SetWindowMinimized(window, false).ok());
    EXPECT_TRUE(RunMainLoopUntil([&] { return Viewable(client, window); }));
    EXPECT_FALSE(*desktop->IsWindowMinimized(window));
    EXPECT_FALSE(desktop->SetWindowOrigin(12345, QPointF(0, 0)).ok()) << "a window not on the desktop";
}

// The same macro file without a window manager: the desktop configures, unmaps and maps the
// windows itself, closing still asks the client, and zooming fails with its reason.
TEST(X11EngineManipulateWindow, TheSameMacroFileWithoutAWindowManagerFallsBack)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    QProcess owner;
    owner.start(OutsideProgram("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(owner.waitForStarted());
    const xcb_window_t alpha = client.MakeWindow(QRect(10, 10, 200, 100), owner.processId());
    const xcb_window_t beta = client.MakeWindow(QRect(300, 300, 200, 100), owner.processId());
    const xcb_window_t gamma = client.MakeWindow(QRect(500, 500, 200, 100), owner.processId());
    client.SetTitle(alpha, QStringLiteral("Alpha Window"));
    client.SetTitle(beta, QStringLiteral("Beta Window"));
    client.SetTitle(gamma, QStringLiteral("Gamma Window"));
    X11TestClient other(display);
    const xcb_window_t delta = MakeClosableWindow(other, owner.processId());
    // Without a window manager the focused window is the front one.
    xcb_set_input_focus(client.Raw(), XCB_INPUT_FOCUS_POINTER_ROOT, alpha, XCB_CURRENT_TIME);
    client.Sync();
    const QString macroFile = WriteMacroFile(alpha);
    ASSERT_FALSE(macroFile.isEmpty());

    EngineOnX11 engine;
    engine.WithoutWindowManager();
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macroFile}));
    ASSERT_EQ(engine.Display(), display);
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;
    ASSERT_TRUE(RunMacroInX11EngineManipulateWindow(runs, 10, QStringLiteral("Arrange"), QStringLiteral("Log: Windows arranged")));
    // No decorations: the frame is the window.
    EXPECT_TRUE(RunMainLoopUntil([&] { return ToolFrame(display, alpha) == QRect(100, 120, 300, 200); }, 10))
        << Describe(ToolFrame(display, alpha)).toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return ToolFrame(display, beta).topLeft() == QPoint(600, 50); }, 10));
    EXPECT_TRUE(LoggedInX11EngineManipulateWindow(
        QStringLiteral("Manipulate Window: Zooming windows is not available on this system without a window manager")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return MapState(display, gamma) == QStringLiteral("IsUnMapped"); }, 10));

    qsizetype tidied = 0;
    ASSERT_TRUE(RunMacroInX11EngineManipulateWindow(runs, 11, QStringLiteral("Tidy"), QStringLiteral("Log: Windows tidied"), &tidied));
    ASSERT_TRUE(ClosedWhenAsked(other, delta, QStringLiteral("Log: Windows tidied"), tidied));
    EXPECT_TRUE(RunMainLoopUntil([&] { return ToolFrame(display, alpha) == QRect(110, 100, 320, 210); }, 10))
        << Describe(ToolFrame(display, alpha)).toStdString();
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return MapState(display, gamma) == QStringLiteral("IsViewable") &&
                     ToolFrame(display, gamma) == QRect(850, 485, 220, 110); },
        10))
        << Describe(ToolFrame(display, gamma)).toStdString();

    EXPECT_TRUE(engine.Quit());
    owner.kill();
    owner.waitForFinished();
}
