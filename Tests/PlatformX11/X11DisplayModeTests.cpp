#include <gtest/gtest.h>

#include <cstring>

#include <xcb/randr.h>

#include "Actions/Sources/MatchImage.h"
#include "MFramework/ScreenInfo.h"
#include "Platform/X11/X11Desktop.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using namespace Platform;
using TestSupport::RunMainLoopUntil;

namespace
{

// Adds a mode of that size to the server's first output, as a display's driver would offer it.
void OfferMode(X11TestClient& client, uint16_t width, uint16_t height)
{
    xcb_connection_t* c = client.Raw();
    auto* resources = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, client.Root()), nullptr);
    ASSERT_TRUE(resources);
    ASSERT_GT(xcb_randr_get_screen_resources_current_outputs_length(resources), 0);
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
    std::free(resources);

    const QByteArray name = QByteArray::number(width) + "x" + QByteArray::number(height) + "_test";
    xcb_randr_mode_info_t info{};
    info.width = width;
    info.height = height;
    info.htotal = uint16_t(width + 200);
    info.vtotal = uint16_t(height + 30);
    info.dot_clock = uint32_t(info.htotal) * info.vtotal * 60; // 60 Hz
    info.hsync_start = uint16_t(width + 40);
    info.hsync_end = uint16_t(width + 120);
    info.vsync_start = uint16_t(height + 3);
    info.vsync_end = uint16_t(height + 10);
    info.name_len = uint16_t(name.size());
    auto* created = xcb_randr_create_mode_reply(
        c, xcb_randr_create_mode(c, client.Root(), info, uint32_t(name.size()), name.constData()), nullptr);
    ASSERT_TRUE(created);
    auto* error = xcb_request_check(c, xcb_randr_add_output_mode_checked(c, output, created->mode));
    EXPECT_FALSE(error);
    std::free(error);
    std::free(created);
    client.Sync();
}

// Shows a mode of that size on the server's first output, as another client (a display settings
// program) would switch it; the mode is offered first when the output has none of that size.
::testing::AssertionResult SwitchOutputFromAnotherClient(X11TestClient& client, uint16_t width, uint16_t height)
{
    xcb_connection_t* c = client.Raw();
    for (const bool offered : {false, true})
    {
        auto* resources = xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, client.Root()), nullptr);
        if (!resources)
            return ::testing::AssertionFailure() << "no screen resources";
        const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
        const xcb_timestamp_t config = resources->config_timestamp;
        xcb_randr_mode_t mode = 0;
        const xcb_randr_mode_info_t* infos = xcb_randr_get_screen_resources_current_modes(resources);
        for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(resources); ++i)
            if (infos[i].width == width && infos[i].height == height)
                mode = infos[i].id;
        std::free(resources);
        if (!mode && !offered)
        {
            OfferMode(client, width, height);
            continue;
        }
        auto* outputInfo = xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, config), nullptr);
        const xcb_randr_crtc_t crtc = outputInfo ? outputInfo->crtc : 0;
        std::free(outputInfo);
        if (!mode || !crtc)
            return ::testing::AssertionFailure() << "no mode or CRTC to switch";
        auto* set = xcb_randr_set_crtc_config_reply(
            c,
            xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, config, 0, 0, mode, XCB_RANDR_ROTATION_ROTATE_0, 1,
                                      &output),
            nullptr);
        const bool ok = set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS;
        std::free(set);
        client.Sync();
        return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "mode not set";
    }
    return ::testing::AssertionFailure() << "mode not offered";
}

QString FramesText(const std::vector<ScreenInfo::Display>& screens)
{
    QString text;
    for (const ScreenInfo::Display& display : screens)
    {
        const QRectF f = ScreenInfo::ScreenFrame(display), v = ScreenInfo::ScreenFrameVisible(display);
        text += QStringLiteral("%1,%2 %3x%4 (visible %5,%6 %7x%8); ")
                    .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
                    .arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height());
    }
    return text;
}

} // namespace

// The screens are read from the server once and kept: asking again costs no round trip until
// another client changes the layout, and then the next answer is the new layout.
TEST(X11ScreenInfo, KeepsTheScreensUntilTheServerAnnouncesAChange)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto opened = X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    XDesktop::Install(*opened);
    // The server serves the tests after this one: its layout goes back as it was.
    struct Restore
    {
        X11TestClient& client;
        ~Restore()
        {
            XDesktop::Install(nullptr);
            xcb_delete_property(client.Raw(), client.Root(), client.Atom("_NET_WORKAREA"));
            client.SetMonitors({});
            EXPECT_TRUE(SwitchOutputFromAnotherClient(client, 1920, 1080));
        }
    } restore{client};
    const std::shared_ptr<XcbConnection> connection = (*opened)->Connection();

    const uint32_t panel[4] = {0, 40, 1920, 1040};
    const struct
    {
        const char* name;
        std::function<::testing::AssertionResult()> change;
        QString expected;
    } cases[] = {
        {"a client sets two monitors",
         [&] {
             return client.SetMonitors({QRect(0, 0, 1000, 1080), QRect(1000, 0, 920, 1080)})
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "monitors refused";
         },
         QStringLiteral("0,0 1000x1080 (visible 0,0 1000x1080); 1000,0 920x1080 (visible 1000,0 920x1080); ")},
        {"the window manager's work area leaves a panel",
         [&] {
             xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, client.Root(), client.Atom("_NET_WORKAREA"),
                                 XCB_ATOM_CARDINAL, 32, 4, panel);
             client.Sync();
             return ::testing::AssertionSuccess();
         },
         QStringLiteral("0,0 1000x1080 (visible 0,40 1000x1040); 1000,0 920x1080 (visible 1000,40 920x1040); ")},
        {"the client's monitors are deleted",
         [&] {
             return client.SetMonitors({}) ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << "monitors not deleted";
         },
         QStringLiteral("0,0 1920x1080 (visible 0,40 1920x1040); ")},
        {"another client switches the output's mode",
         [&] { return SwitchOutputFromAnotherClient(client, 1280, 720); },
         QStringLiteral("0,0 1280x720 (visible 0,40 1280x680); ")},
    };
    ScreenInfo::AllScreens();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Kept: the same answer again, without asking the server.
        const QString before = FramesText(ScreenInfo::AllScreens());
        const uint64_t roundTrips = connection->RoundTrips();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(FramesText(ScreenInfo::AllScreens()), before);
            EXPECT_EQ(ScreenInfo::ScreenFrame(1), ScreenInfo::ScreenFrame(ScreenInfo::AllScreens().front()));
        }
        EXPECT_EQ(connection->RoundTrips(), roundTrips) << "a kept answer asked the server";

        ASSERT_TRUE(c.change());
        QString seen;
        EXPECT_TRUE(RunMainLoopUntil([&] { return (seen = FramesText(ScreenInfo::AllScreens())) == c.expected; }))
            << "seen " << seen.toStdString();
    }
}

// The modes of the server's output are listed, a listed mode can be chosen, and the screen
// takes its size.
TEST(X11DisplayModes, ListAndSwitch)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto opened = X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;

    OfferMode(client, 800, 600);
    const auto modes = desktop->DisplayModes(0);
    ASSERT_TRUE(modes.ok()) << modes.error().toStdString();
    const auto small = std::find_if(modes->begin(), modes->end(),
                                    [](const DesktopDisplayMode& m) { return m.width == 800 && m.height == 600; });
    ASSERT_NE(small, modes->end());
    EXPECT_NEAR(small->refresh, 60, 0.01);

    const auto before = desktop->CurrentDisplayMode(0);
    ASSERT_TRUE(before.ok()) << before.error().toStdString();
    const QVResult<void> set = desktop->SetDisplayMode(0, *small);
    ASSERT_TRUE(set.ok()) << set.error().toStdString();
    EXPECT_EQ(desktop->CurrentDisplayMode(0)->id, small->id);
    EXPECT_TRUE(RunMainLoopUntil([&] { return desktop->Screens()->front().frame == QRectF(0, 0, 800, 600); }));

    // And back to the mode it had.
    ASSERT_TRUE(desktop->SetDisplayMode(0, *before).ok());
    EXPECT_EQ(desktop->CurrentDisplayMode(0)->id, before->id);
}

// The window manager's work area gives each screen its visible frame.
TEST(X11DisplayModes, VisibleFrameFromTheWorkArea)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto opened = X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;

    const QRectF whole = desktop->Screens()->front().frame;
    EXPECT_TRUE(desktop->Screens()->front().visibleFrame.isEmpty());
    // Two desktops; the second is current and leaves a 30-pixel panel at the top.
    const uint32_t area[8] = {0, 0, 100, 100, 0, 30, uint32_t(whole.width()), uint32_t(whole.height() - 30)};
    const uint32_t current = 1;
    xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, client.Root(), client.Atom("_NET_WORKAREA"),
                        XCB_ATOM_CARDINAL, 32, 8, area);
    xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, client.Root(), client.Atom("_NET_CURRENT_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &current);
    client.Sync();
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return desktop->Screens()->front().visibleFrame == QRectF(0, 30, whole.width(), whole.height() - 30); }));
}

// A pattern drawn by another client's window on the second of two monitors is found at its
// place in global coordinates, searching that monitor alone and all screens.
TEST(X11FindImage, PatternOnTheSecondMonitor)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    ASSERT_TRUE(client.SetMonitors({QRect(0, 0, 960, 1080), QRect(960, 0, 960, 1080)}));
    auto opened = X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    XDesktop::Install(*opened);
    ASSERT_TRUE(RunMainLoopUntil([&] { return XDesktop::Current().Screens()->size() == 2; }));

    // A 48 by 40 pattern of distinct pixels.
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 48; ++x)
            pixels.push_back(((x * 37 + y * 11) & 0xFF) << 16 | ((x * 5 + y * 71) & 0xFF) << 8 | ((x * y * 13) & 0xFF));
    const xcb_window_t window = client.MakeWindow(QRect(1300, 400, 48, 40), 0);
    client.Draw(window, 48, 40, pixels);
    QByteArray bgra;
    for (uint32_t pixel : pixels)
        bgra.append(char(pixel & 0xFF)).append(char((pixel >> 8) & 0xFF)).append(char((pixel >> 16) & 0xFF)).append(char(0xFF));
    const QVImage target = *QVImage::FromBGRA(48, 40, bgra);

    for (const char* kind : {"ScreenSecond", "ScreenAll"})
    {
        SCOPED_TRACE(kind);
        HScreenArea area;
        area.LoadFromPropertyList(QVariantMap{{"ScreenAreaType", QString::fromLatin1(kind)}});
        bool done = false;
        QString answer;
        MatchImage::MatchDisplay(ThreadFinished::GetNewToken(), area, target, 0, false,
                                 [&](const std::optional<QString>& error, bool found, bool, const auto&,
                                     const QString& text) {
                                     EXPECT_FALSE(error);
                                     EXPECT_TRUE(found);
                                     answer = text;
                                     done = true;
                                 });
        ASSERT_TRUE(RunMainLoopUntil([&] { return done; }));
        EXPECT_EQ(answer, QStringLiteral("1300,400,48,40,0"));
    }
    XDesktop::Install(nullptr);
}
