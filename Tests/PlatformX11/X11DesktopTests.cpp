#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QProcess>

#include <sys/uio.h>
#include <linux/input-event-codes.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include "OutsidePrograms.h"
#include "Platform/X11/X11Capture.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using namespace Platform;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

std::shared_ptr<X11Desktop> OpenDesktop(const QString& display)
{
    auto opened = X11Desktop::Open(display);
    EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
    return opened ? *opened : nullptr;
}

const DesktopWindow* FindWindow(const std::vector<DesktopWindow>& windows, xcb_window_t number)
{
    for (const DesktopWindow& window : windows)
        if (window.windowNumber == qint64(number))
            return &window;
    return nullptr;
}

// A real process to own a test window, so that /proc can describe it.
std::unique_ptr<QProcess> StartOwner()
{
    auto process = std::make_unique<QProcess>();
    process->start(OutsideProgram("sleep"), {QStringLiteral("60")});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

} // namespace

// Screens follow the server's monitors as they change; screen 0 is the primary one, and the
// others are placed from its corner.
TEST(X11Desktop, ScreensFollowTheMonitors)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);

    const struct
    {
        const char* name;
        std::vector<QRect> monitors;
        std::vector<QRectF> screens;
    } cases[] = {
        {"side by side", {QRect(0, 0, 960, 1080), QRect(960, 0, 960, 1080)}, {QRectF(0, 0, 960, 1080), QRectF(960, 0, 960, 1080)}},
        {"stacked", {QRect(0, 0, 1920, 540), QRect(0, 540, 1920, 540)}, {QRectF(0, 0, 1920, 540), QRectF(0, 540, 1920, 540)}},
        {"primary right of the root's corner", {QRect(1000, 0, 920, 1080), QRect(0, 0, 1000, 1080)}, {QRectF(0, 0, 920, 1080), QRectF(-1000, 0, 1000, 1080)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client.SetMonitors(c.monitors));
        std::vector<QRectF> frames;
        const bool changed = RunMainLoopUntil([&] {
            frames.clear();
            const auto screens = desktop->Screens();
            for (const DesktopScreen& screen : screens.value())
                frames.push_back(screen.frame);
            return frames == c.screens;
        });
        QString seen;
        for (const QRectF& frame : frames)
            seen += QStringLiteral("%1,%2 %3x%4; ").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        EXPECT_TRUE(changed) << "screens did not follow the monitors: " << seen.toStdString();
    }
}

// Without a window manager the root's mapped windows are the window list; the mouse is where
// the pointer was warped.
TEST(X11Desktop, WindowsAndMouseWithoutWindowManager)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    EXPECT_FALSE(desktop->HasWindowManager());
    EXPECT_TRUE(desktop->HasAccessibilityPermission());
    EXPECT_TRUE(desktop->HasScreenCapturePermission());

    auto owner = StartOwner();
    const xcb_window_t back = client.MakeWindow(QRect(10, 20, 200, 100), owner->processId());
    const xcb_window_t front = client.MakeWindow(QRect(50, 60, 300, 150), owner->processId());
    client.SetTitle(front, QStringLiteral("Front"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return desktop->Windows()->size() >= 2; }));
    const auto windows = *desktop->Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].windowNumber, qint64(front));
    EXPECT_EQ(windows[1].windowNumber, qint64(back));
    EXPECT_EQ(windows[0].frame, QRectF(50, 60, 300, 150));
    EXPECT_EQ(windows[0].title, QStringLiteral("Front"));
    EXPECT_EQ(windows[1].title, std::nullopt);
    EXPECT_EQ(windows[0].processIdentifier, owner->processId());

    const auto applications = *desktop->RunningApplications();
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].processIdentifier, owner->processId());
    EXPECT_EQ(applications[0].name, QStringLiteral("sleep"));
    EXPECT_TRUE(applications[0].path.endsWith(QLatin1String("/sleep")));

    xcb_warp_pointer(client.Raw(), XCB_NONE, client.Root(), 0, 0, 0, 0, 123, 45);
    client.Sync();
    EXPECT_EQ(*desktop->MouseLocation(), QPointF(123, 45));
}

// Frames are the window manager's frames whatever gravity a window asks for, and the gravity
// decides which point of the window stays where it was asked to be.
TEST(X11Desktop, FramesIncludeTheWindowManagersDecorations)
{
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->HasWindowManager());

    const struct
    {
        const char* name;
        uint32_t gravity;
    } cases[] = {{"north-west", 1}, {"centre", 5}, {"south-east", 9}, {"static", 10}};
    auto owner = StartOwner();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QRect asked(300, 200, 240, 160);
        const xcb_window_t window = client.MakeWindow(asked, owner->processId(), c.gravity);
        const DesktopWindow* found = nullptr;
        std::vector<DesktopWindow> windows;
        ASSERT_TRUE(RunMainLoopUntil([&] {
            windows = desktop->Windows().value();
            found = FindWindow(windows, window);
            // Decorated once the manager has put its extents on the window, and placed once the
            // frame it made (at first a small one at the origin) holds the whole window.
            return found && found->onScreen && found->frame.size() != QSizeF(asked.size()) &&
                   client.TopLevelRect(window) == found->frame.toRect() &&
                   found->frame.toRect().contains(QRect(client.RootPosition(window), asked.size()));
        })) << "the frame never matched the window manager's: "
            << (found ? QStringLiteral("%1,%2 %3x%4").arg(found->frame.x()).arg(found->frame.y()).arg(found->frame.width()).arg(found->frame.height()).toStdString() : "not listed")
            << " against " << QStringLiteral("%1,%2 %3x%4").arg(client.TopLevelRect(window).x()).arg(client.TopLevelRect(window).y()).arg(client.TopLevelRect(window).width()).arg(client.TopLevelRect(window).height()).toStdString()
            << " windows " << windows.size();
        EXPECT_EQ(found->subrole, QStringLiteral("AXStandardWindow"));
        EXPECT_TRUE(found->onScreen);
        const QPoint client_ = client.RootPosition(window);
        EXPECT_EQ(QRect(client_, asked.size()).intersected(found->frame.toRect()), QRect(client_, asked.size()));
        if (c.gravity == 1)
        {
            EXPECT_EQ(found->frame.topLeft(), QPointF(asked.topLeft()));
        }
        if (c.gravity == 10)
        {
            EXPECT_EQ(client_, asked.topLeft());
        }
        xcb_destroy_window(client.Raw(), window);
        client.Sync();
    }
}

// The front application is the active window's; the others follow in the order they were last
// active, and each activation shows in the focused flags.
TEST(X11Desktop, ActiveWindowAndOrderOfUse)
{
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);

    std::vector<std::unique_ptr<QProcess>> owners;
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 3; ++i)
    {
        owners.push_back(StartOwner());
        windows.push_back(client.MakeWindow(QRect(100 + 50 * i, 100, 200, 100), owners.back()->processId()));
    }
    auto pids = [&](std::initializer_list<int> order) {
        std::vector<qint64> result;
        for (int i : order)
            result.push_back(owners[i]->processId());
        return result;
    };
    auto runningOrder = [&] {
        std::vector<qint64> result;
        const auto applications = desktop->RunningApplications();
        for (const DesktopApplication& application : applications.value())
            result.push_back(application.processIdentifier);
        return result;
    };

    const struct
    {
        int activate;
        int before; // the one used just before it
        std::vector<qint64> expected;
    } steps[] = {{0, 2, pids({0, 2, 1})}, {1, 0, pids({1, 0, 2})}, {2, 1, pids({2, 1, 0})}, {0, 2, pids({0, 2, 1})}};
    // The last one mapped is active first; then the order is made only of activations. The
    // manager ignores a request to activate a window it has not taken on yet, so every window
    // must be listed first.
    ASSERT_TRUE(RunMainLoopUntil([&] { return !runningOrder().empty() && runningOrder()[0] == owners[2]->processId(); }));
    ASSERT_TRUE(RunMainLoopUntil([&] {
        const std::vector<DesktopWindow> list = desktop->Windows().value();
        return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t w) {
            const DesktopWindow* listed = FindWindow(list, w);
            return listed && listed->onScreen;
        });
    }));
    // Whether the manager focused each window as it was mapped depends on its timing: activating
    // all three in turn makes the order of use come from activations alone.
    for (const int i : {0, 1, 2})
    {
        client.Activate(windows[i]);
        int checks = 0;
        ASSERT_TRUE(RunMainLoopUntil([&] {
            if (runningOrder().front() == owners[i]->processId())
                return true;
            if (++checks % 50 == 0)
                client.Activate(windows[i]);
            return false;
        }));
    }
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.activate);
        client.Activate(windows[step.activate]);
        // A busy window manager can drop a request that races with its own focus handling, and
        // on its way to the window asked for it can pass the focus through another one, which
        // then counts as used; asking again for the last two in turn restores the order.
        int checks = 0;
        EXPECT_TRUE(RunMainLoopUntil([&] {
            if (runningOrder() == step.expected)
                return true;
            if (++checks % 50 == 0)
            {
                client.Activate(windows[step.before]);
                client.Activate(windows[step.activate]);
            }
            return false;
        })) << ::testing::PrintToString(runningOrder()) << " expected " << ::testing::PrintToString(step.expected);
        // The manager raises the window after it has made it active.
        std::vector<DesktopWindow> list;
        EXPECT_TRUE(RunMainLoopUntil([&] {
            list = desktop->Windows().value();
            return !list.empty() && list.front().windowNumber == qint64(windows[step.activate]);
        }));
        const DesktopWindow* active = FindWindow(list, windows[step.activate]);
        ASSERT_TRUE(active);
        EXPECT_TRUE(active->focused);
    }
}

// Titles are read as UTF-8 where the window names itself so, as Latin-1 from the old
// property otherwise, and changes show at the next reading.
TEST(X11Desktop, TitlesAndSubroles)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    const struct
    {
        QString title;
        bool legacy;
        const char* type;
        QString subrole;
    } cases[] = {
        {QStringLiteral("Grüße — 日本語 🎉"), false, "_NET_WM_WINDOW_TYPE_NORMAL", QStringLiteral("AXStandardWindow")},
        {QStringLiteral("Café"), true, "_NET_WM_WINDOW_TYPE_DIALOG", QStringLiteral("AXDialog")},
        {QStringLiteral("Palette"), false, "_NET_WM_WINDOW_TYPE_UTILITY", QStringLiteral("AXFloatingWindow")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title.toStdString());
        const xcb_window_t window = client.MakeWindow(QRect(0, 0, 50, 50), 0);
        client.SetTitle(window, c.title, c.legacy);
        client.SetType(window, c.type);
        auto windows = desktop->Windows().value();
        const DesktopWindow* found = FindWindow(windows, window);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->title, c.title);
        EXPECT_EQ(found->subrole, c.subrole);
        client.SetTitle(window, c.title + QStringLiteral(" 2"), c.legacy);
        windows = desktop->Windows().value();
        EXPECT_EQ(FindWindow(windows, window)->title, c.title + QStringLiteral(" 2"));
        EXPECT_TRUE(FindWindow(windows, window)->onScreen);
        // A window that says it is hidden is off the screen from the next reading on.
        const xcb_atom_t hidden = client.Atom("_NET_WM_STATE_HIDDEN");
        xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, window, client.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                            32, 1, &hidden);
        client.Sync();
        windows = desktop->Windows().value();
        EXPECT_FALSE(FindWindow(windows, window)->onScreen);
    }
}

// Listing only the windows a filter keeps by owner and title gives exactly those windows of the
// whole list, with the same frames (decorations included) and in the same order, and sees a
// retitled window at the next reading.
TEST(X11Desktop, FilteredWindowsAreTheKeptWindowsOfTheWholeList)
{
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    const auto owner = StartOwner();
    std::vector<xcb_window_t> made;
    for (int i = 0; i < 4; ++i)
    {
        made.push_back(client.MakeWindow(QRect(40 * i, 30 * i, 120, 80), owner->processId()));
        client.SetTitle(made.back(), QStringLiteral("%1 Filtered %2").arg(i % 2 ? "Odd" : "Even").arg(i));
    }
    const auto odd = [&](qint64 process, const std::optional<QString>& title)
    { return process == owner->processId() && title && title->startsWith(QStringLiteral("Odd")); };
    // Compared once the window manager has placed and framed them all (it moves them after they
    // appear): a filter that read other frames than the whole list would never agree.
    std::vector<DesktopWindow> all;
    std::vector<DesktopWindow> expected;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            all = desktop->Windows().value();
            expected.clear();
            for (DesktopWindow window : all)
                if (odd(window.processIdentifier, window.title))
                {
                    window.focused = window.main = false;
                    expected.push_back(window);
                }
            return expected.size() == 2 && desktop->Windows(odd).value() == expected && desktop->Windows().value() == all;
        }));

    client.SetTitle(made[0], QStringLiteral("Odd now"));
    client.SetTitle(made[1], QStringLiteral("Even now"));
    const auto kept = desktop->Windows(odd).value();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(FindWindow(kept, made[0]));
    EXPECT_FALSE(FindWindow(kept, made[1]));
    EXPECT_EQ(FindWindow(kept, made[0])->frame, FindWindow(all, made[0])->frame);
}

// A drawn pattern comes back exact to the pixel: from the screen through shared memory and
// through GetImage, from one window while another covers it, and from below the covering one.
TEST(X11Desktop, CaptureIsExactToThePixel)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);

    const int width = 97, height = 61;
    std::vector<uint32_t> pattern(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pattern[size_t(y) * width + x] = uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    const QRect place(200, 150, width, height);
    const xcb_window_t patterned = client.MakeWindow(place, 0);
    client.Draw(patterned, width, height, pattern);

    auto expectPattern = [&](const DesktopBitmap& bitmap, QPoint offset) {
        ASSERT_EQ(bitmap.bgra.size(), qsizetype(bitmap.width) * bitmap.height * 4);
        const auto* pixels = reinterpret_cast<const uint32_t*>(bitmap.bgra.constData());
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += pixels[size_t(y + offset.y()) * bitmap.width + x + offset.x()] != (0xFF000000u | pattern[size_t(y) * width + x]);
        EXPECT_EQ(wrong, 0);
    };

    for (bool shm : {true, false})
    {
        SCOPED_TRACE(shm ? "shared memory" : "GetImage");
        desktop->Capturer().SetSharedMemoryAllowed(shm);
        EXPECT_EQ(desktop->Capturer().UsesSharedMemory(), shm);
        auto bitmap = desktop->Capture(QRectF(place.adjusted(-3, -2, 3, 2)), 0, 0);
        ASSERT_TRUE(bitmap.ok()) << bitmap.error().toStdString();
        EXPECT_EQ(bitmap->width, width + 6);
        expectPattern(*bitmap, QPoint(3, 2));
        // Whole rows of the screen come in several pieces; from one of these starts a seam between
        // them falls inside the pattern.
        for (int top : {0, 40, 80, 120})
        {
            auto wide = desktop->Capture(QRectF(0, top, 1920, 300), 0, 0);
            ASSERT_TRUE(wide.ok()) << wide.error().toStdString();
            expectPattern(*wide, QPoint(place.x(), place.y() - top));
        }
        // Off the screen's top-left corner: transparent outside, opaque inside.
        auto corner = desktop->Capture(QRectF(-4, -3, 10, 8), 0, 0);
        ASSERT_TRUE(corner.ok());
        const auto* cornerPixels = reinterpret_cast<const uint32_t*>(corner->bgra.constData());
        EXPECT_EQ(cornerPixels[0], 0u);
        EXPECT_EQ(cornerPixels[2 * 10 + 9], 0u);
        EXPECT_EQ(cornerPixels[3 * 10 + 4] >> 24, 0xFFu);
    }

    // Cover it whole with a window of one colour.
    const xcb_window_t cover = client.MakeWindow(place.adjusted(-10, -10, 10, 10), 0);
    client.Draw(cover, width + 20, height + 20, std::vector<uint32_t>(size_t(width + 20) * (height + 20), 0x00FF0000u));
    auto screen = desktop->Capture(QRectF(place), 0, 0);
    ASSERT_TRUE(screen.ok());
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(screen->bgra.constData())[0], 0xFFFF0000u);

    auto alone = desktop->Capture(QRectF(place), patterned, 0);
    ASSERT_TRUE(alone.ok()) << alone.error().toStdString();
    expectPattern(*alone, QPoint());
    auto below = desktop->Capture(QRectF(place), 0, cover);
    ASSERT_TRUE(below.ok()) << below.error().toStdString();
    expectPattern(*below, QPoint());
    // Later captures of the same size leave a bitmap the caller still holds as it was.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(screen->bgra.constData())[0], 0xFFFF0000u);

    EXPECT_FALSE(desktop->Capture(QRectF(place), 0x7FFFFF, 0).ok());
    EXPECT_FALSE(desktop->Capture(QRectF(0, 0, 0, 10), 0, 0).ok());
}

// A desktop whose server goes away says so and fails every call from then on,
// like a system without a desktop.
TEST(X11Desktop, LosingTheServerLeavesNoDesktop)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(desktop->Screens().ok());
    TestSupport::PrivateXServer::Stop();
    EXPECT_TRUE(RunMainLoopUntil([&] { return !desktop->Screens().ok(); }));
    EXPECT_EQ(desktop->Windows().error(), QStringLiteral("Listing windows is not available on this system"));
    EXPECT_FALSE(desktop->RunningApplications().ok());
    EXPECT_FALSE(desktop->Capture(QRectF(0, 0, 10, 10), 0, 0).ok());
}

// The pointer's buttons and the time since the last input come from the server itself.
TEST(X11Desktop, ButtonsAndIdleTime)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    const QVResult<uint32_t> buttons = desktop->PressedMouseButtons();
    ASSERT_TRUE(buttons.ok()) << buttons.error().toStdString();
    EXPECT_EQ(*buttons, 0u);
    const QVResult<double> idle = desktop->IdleTime();
    ASSERT_TRUE(idle.ok()) << idle.error().toStdString();
    EXPECT_GE(*idle, 0.0);
}

// Secure entry on X11: another client holding the keyboard. Trying for it must neither keep the
// keyboard nor take it from the holder.
TEST(X11Desktop, AKeyboardGrabOfAnotherClientIsSeenAndLeftToIt)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient holder(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    auto grab = [&](xcb_connection_t* c, xcb_window_t root) {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const int status = reply ? reply->status : -1;
        std::free(reply);
        return status;
    };

    QVResult<bool> grabbed = desktop->KeyboardGrabbedElsewhere();
    ASSERT_TRUE(grabbed.ok()) << grabbed.error().toStdString();
    EXPECT_FALSE(*grabbed);
    // The probe let go: another client gets the keyboard.
    ASSERT_EQ(grab(holder.Raw(), holder.Root()), XCB_GRAB_STATUS_SUCCESS);

    grabbed = desktop->KeyboardGrabbedElsewhere();
    ASSERT_TRUE(grabbed.ok()) << grabbed.error().toStdString();
    EXPECT_TRUE(*grabbed);
    // Still the holder's: a second grab of its own succeeds, one of a third client does not.
    EXPECT_EQ(grab(holder.Raw(), holder.Root()), XCB_GRAB_STATUS_SUCCESS);
    X11TestClient third(display);
    EXPECT_EQ(grab(third.Raw(), third.Root()), XCB_GRAB_STATUS_ALREADY_GRABBED);

    xcb_ungrab_keyboard(holder.Raw(), XCB_CURRENT_TIME);
    // A round trip, so the server has let go before the desktop asks.
    std::free(xcb_get_input_focus_reply(holder.Raw(), xcb_get_input_focus(holder.Raw()), nullptr));
    grabbed = desktop->KeyboardGrabbedElsewhere();
    ASSERT_TRUE(grabbed.ok()) << grabbed.error().toStdString();
    EXPECT_FALSE(*grabbed);
}

namespace
{

// What conditions read: held keys and modifiers from the server, the full-screen state from the
// window's state; other applications' menus and buttons are not available on X11.
TEST(X11Desktop, KeysModifiersFullScreenAndNoMenus)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    auto fake = [&](uint16_t evdev, bool press) {
        xcb_test_fake_input(client.Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        client.Sync();
    };
    EXPECT_EQ(desktop->ModifierFlags().value(), 0u);
    EXPECT_FALSE(desktop->IsKeyDown(0).value()); // virtual key 0 is A
    fake(KEY_LEFTSHIFT, true);
    fake(KEY_A, true);
    EXPECT_TRUE(desktop->IsKeyDown(0).value());
    EXPECT_FALSE(desktop->IsKeyDown(1).value());
    EXPECT_EQ(desktop->ModifierFlags().value(), 0x20000u);
    fake(KEY_A, false);
    fake(KEY_LEFTSHIFT, false);
    EXPECT_FALSE(desktop->IsKeyDown(0).value());
    EXPECT_EQ(desktop->ModifierFlags().value(), 0u);

    const xcb_window_t window = client.MakeWindow(QRect(0, 0, 50, 50), 0);
    EXPECT_FALSE(FindWindow(desktop->Windows().value(), window)->fullScreen);
    const xcb_atom_t fullScreen = client.Atom("_NET_WM_STATE_FULLSCREEN");
    xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, window, client.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        1, &fullScreen);
    client.Sync();
    EXPECT_TRUE(FindWindow(desktop->Windows().value(), window)->fullScreen);

    const auto menus = desktop->MenuBar(1);
    ASSERT_FALSE(menus.ok());
    // Without an accessibility bus other programs' menus and controls cannot be read.
    EXPECT_EQ(menus.error(), QStringLiteral("Reading other applications' controls is not available on this system"));
    EXPECT_FALSE(desktop->Controls(qint64(window)).ok());
}

} // namespace

// Keys and modifiers held on the server's keyboard, whoever pressed them, by virtual key code.
TEST(X11Desktop, HeldKeysAndModifiers)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto desktop = OpenDesktop(display);
    ASSERT_TRUE(desktop);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const auto fake = [&](uint8_t evdev, bool press) {
        xcb_test_fake_input(client.Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        client.Sync();
    };

    auto keys = desktop->PressedKeys();
    ASSERT_TRUE(keys.ok()) << keys.error().toStdString();
    EXPECT_TRUE(keys->none());
    auto flags = desktop->ModifierFlags();
    ASSERT_TRUE(flags.ok()) << flags.error().toStdString();
    EXPECT_EQ(*flags, 0u);

    fake(KEY_LEFTSHIFT, true);
    fake(KEY_A, true);
    keys = desktop->PressedKeys();
    ASSERT_TRUE(keys.ok());
    EXPECT_TRUE(keys->test(0)) << "A";
    EXPECT_TRUE(keys->test(56)) << "Shift";
    EXPECT_EQ(keys->count(), 2u);
    flags = desktop->ModifierFlags();
    ASSERT_TRUE(flags.ok());
    EXPECT_EQ(*flags, 0x20000u) << "Shift";

    fake(KEY_A, false);
    fake(KEY_LEFTSHIFT, false);
    keys = desktop->PressedKeys();
    ASSERT_TRUE(keys.ok());
    EXPECT_TRUE(keys->none());
    EXPECT_EQ(*desktop->ModifierFlags(), 0u);
}
