// The engine program on a private X server with openbox, started on a macro file as a user starts
// it, moves, resizes, zooms and minimises the windows of another client when the editor has it run
// a Manipulate Window macro. Without a window manager the desktop configures, maps and unmaps the
// windows itself, and zooming is not available.
#include <gtest/gtest.h>

#include <QProcess>

#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "Platform/X11/X11Desktop.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UID(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap Manipulate(const char* action, const char* targeting, const char* name, const char* h = "0",
                       const char* v = "0", const char* width = "300", const char* height = "300")
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("ManipulateWindow")},
            {QStringLiteral("Action"), QString::fromLatin1(action)},
            {QStringLiteral("Targeting"), QString::fromLatin1(targeting)},
            {QStringLiteral("WindowName"), QString::fromLatin1(name)},
            {QStringLiteral("HorizontalExpression"), QString::fromLatin1(h)},
            {QStringLiteral("VerticalExpression"), QString::fromLatin1(v)},
            {QStringLiteral("WidthExpression"), QString::fromLatin1(width)},
            {QStringLiteral("HeightExpression"), QString::fromLatin1(height)},
            {QStringLiteral("WindowIndexExpression"), QStringLiteral("-1")},
            {QStringLiteral("TargetingType"), QStringLiteral("Front")}};
}

QVariant MacroFile()
{
    const QVariantList actions{
        Manipulate("MoveAndResize", "NamedWindow", "ALPHA WINDOW", "100", "120", "300", "200"),
        Manipulate("MoveWindowTo", "WindowNameContaining", "beta", "600", "50"),
        Manipulate("ResizeWindowTo", "WindowNameMatching", "^gam", "220", "110"),
        Manipulate("ZoomWindow", "WindowNameContaining", "beta"),
        Manipulate("ReallyMinimizeWindow", "WindowNameMatching", "^gam"),
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                    {QStringLiteral("Text"), QStringLiteral("Windows arranged")}},
    };
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Arrange")},
                            {QStringLiteral("UID"), UID(10)},
                            {QStringLiteral("Triggers"), QVariantList()},
                            {QStringLiteral("Actions"), actions}};
    const QVariantList tidying{
        Manipulate("MoveWindowBy", "FrontWindow", "", "10", "-20"),
        Manipulate("ResizeWindowBy", "NamedWindow", "alpha window", "20", "10"),
        Manipulate("UnminimizeWindow", "WindowNameMatching", "^gam"),
        Manipulate("CenterWindowAt", "NamedWindow", "Gamma Window", "960", "540"),
        Manipulate("CloseWindow", "WindowNameContaining", "delta"),
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                    {QStringLiteral("Text"), QStringLiteral("Windows tidied")}},
    };
    const QVariantMap tidy{{QStringLiteral("Name"), QStringLiteral("Tidy")},
                           {QStringLiteral("UID"), UID(11)},
                           {QStringLiteral("Triggers"), QVariantList()},
                           {QStringLiteral("Actions"), tidying}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-00000000D067")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Windows")},
                                  {QStringLiteral("UID"), UID(1)},
                                  {QStringLiteral("Macros"), QVariantList{macro, tidy}}}}},
    };
}

// The atoms of a window's property, read as another client reads them.
std::vector<xcb_atom_t> Atoms(X11TestClient& client, xcb_window_t window, const char* property)
{
    auto* reply = xcb_get_property_reply(
        client.Raw(), xcb_get_property(client.Raw(), 0, window, client.Atom(property), XCB_ATOM_ANY, 0, 64), nullptr);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32)
    {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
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
    ASSERT_TRUE(client.SetMonitors({QRect(0, 0, 1920, 1080)}));
    // The windows belong to a process of their own, as another program's would.
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(owner.waitForStarted());
    const xcb_window_t alpha = client.MakeWindow(QRect(10, 10, 200, 100), owner.processId());
    const xcb_window_t beta = client.MakeWindow(QRect(300, 300, 200, 100), owner.processId());
    const xcb_window_t gamma = client.MakeWindow(QRect(500, 500, 200, 100), owner.processId());
    client.SetTitle(alpha, QStringLiteral("Alpha Window"));
    client.SetTitle(beta, QStringLiteral("Beta Window"));
    client.SetTitle(gamma, QStringLiteral("Gamma Window"));
    client.Activate(alpha);

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UID(10)}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Arrange")));
    ASSERT_TRUE(RunMainLoopUntil([] { return TestSupport::LogLines().contains(QStringLiteral("Log: Windows arranged")); }, 20))
        << TestSupport::LogLines().join('\n').toStdString();

    // Frames are the window manager's frames: the corner and the whole size are where asked.
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(alpha) == QRect(100, 120, 300, 200); }, 10))
        << client.TopLevelRect(alpha).x() << "," << client.TopLevelRect(alpha).y() << " "
        << client.TopLevelRect(alpha).width() << "x" << client.TopLevelRect(alpha).height();
    const xcb_atom_t maxVert = client.Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto state = Atoms(client, beta, "_NET_WM_STATE");
            return std::find(state.begin(), state.end(), maxVert) != state.end();
        },
        10));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto state = Atoms(client, gamma, "WM_STATE");
            return !state.empty() && state.front() == 3; // IconicState
        },
        10));
    // An iconic frame is folded away; the client keeps the size asked for less the decorations.
    const auto extents = Atoms(client, gamma, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    auto* geometry = xcb_get_geometry_reply(client.Raw(), xcb_get_geometry(client.Raw(), gamma), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(QSize(geometry->width, geometry->height),
              QSize(220 - int(extents[0] + extents[1]), 110 - int(extents[2] + extents[3])));
    std::free(geometry);

    // A window whose client takes WM_DELETE_WINDOW, on a connection of its own: it goes away
    // when its client has been asked.
    X11TestClient other(display);
    const xcb_window_t delta = other.MakeWindow(QRect(700, 100, 150, 80), owner.processId());
    other.SetTitle(delta, QStringLiteral("Delta Window"));
    const xcb_atom_t deleteWindow = other.Atom("WM_DELETE_WINDOW");
    xcb_change_property(other.Raw(), XCB_PROP_MODE_REPLACE, delta, other.Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    other.Sync();
    // The window manager focuses a window it takes on, and says so only once the focus has come
    // back to it: alpha is made front again after that, or the focus moves to delta after the
    // check below.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto active = Atoms(client, client.Root(), "_NET_ACTIVE_WINDOW");
            return !active.empty() && active.front() == delta;
        },
        10));
    client.Activate(alpha);
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto active = Atoms(client, client.Root(), "_NET_ACTIVE_WINDOW");
            return !active.empty() && active.front() == alpha;
        },
        10));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UID(11)}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Tidy")));
    bool closed = false;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(other.Raw()))
            {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                    reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow)
                {
                    xcb_destroy_window(other.Raw(), delta);
                    other.Sync();
                    closed = true;
                }
                std::free(event);
            }
            return closed && TestSupport::LogLines().contains(QStringLiteral("Log: Windows tidied"));
        },
        20));
    EXPECT_TRUE(client.TopLevelRect(delta).isNull()) << "the closed window is gone";
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(alpha) == QRect(110, 100, 320, 210); }, 10))
        << client.TopLevelRect(alpha).x() << "," << client.TopLevelRect(alpha).y() << " "
        << client.TopLevelRect(alpha).width() << "x" << client.TopLevelRect(alpha).height();
    // Restored, and centred on the point: 960 - 220 / 2 - 0.1 and 540 - 110 / 2 - 0.1, rounded.
    EXPECT_TRUE(RunMainLoopUntil([&] { return Viewable(client, gamma); }, 10));
    EXPECT_TRUE(RunMainLoopUntil([&] { return client.TopLevelRect(gamma) == QRect(850, 485, 220, 110); }, 10))
        << client.TopLevelRect(gamma).x() << "," << client.TopLevelRect(gamma).y() << " "
        << client.TopLevelRect(gamma).width() << "x" << client.TopLevelRect(gamma).height();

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
