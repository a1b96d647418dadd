// The places of a window's moves and resizes, read as Qt reads them, while a window manager
// takes the window in and lets it go, on a private X server where the test itself plays the
// window manager from a connection of its own. Its first change to the window and the reparenting
// into a frame it has not placed yet (left at the screen's corner) are made under a server grab,
// as a window manager busy with a new window makes them back to back: the window's own client
// hears of the change only once the window already lies in the frame, so asking the server then
// where the window is answers the frame's corner, not the place the change reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include "Platform/X11/X11WindowPositions.h"
#include "PrivateXServer.h"
#include "X11TestClient.h"

namespace
{
struct Heard
{
    uint8_t type = 0;
    bool marked = false;
    // For a ConfigureNotify: the place Qt takes, the event's own when it is the window
    // manager's report (sent), else what the server answers when asked.
    QPoint place;
    QSize size;
};

// Every event the window's client has by now (a round trip, so all that the server made for it
// before are in), in order, each through the rule as the application's filter passes it.
std::vector<Heard> HearAll(X11TestClient& client, Platform::ReportedWindowPositions& rule, xcb_window_t window)
{
    client.Sync();
    std::vector<Heard> heard;
    while (xcb_generic_event_t* event = xcb_poll_for_event(client.Raw()))
    {
        Heard one;
        one.type = event->response_type & 0x7F;
        one.marked = rule.Note(event);
        if (one.type == XCB_CONFIGURE_NOTIFY)
        {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            one.place = (event->response_type & 0x80) ? QPoint(configure->x, configure->y) : client.RootPosition(window);
            one.size = QSize(configure->width, configure->height);
        }
        heard.push_back(one);
        std::free(event);
    }
    return heard;
}

void SendPlace(X11TestClient& manager, xcb_window_t window, QRect place)
{
    xcb_configure_notify_event_t sent{};
    sent.response_type = XCB_CONFIGURE_NOTIFY;
    sent.event = window;
    sent.window = window;
    sent.x = int16_t(place.x());
    sent.y = int16_t(place.y());
    sent.width = uint16_t(place.width());
    sent.height = uint16_t(place.height());
    xcb_send_event(manager.Raw(), 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&sent));
    manager.Sync();
}
} // namespace

TEST(X11WindowPositions, AWindowKeepsThePlaceItWasChangedToAsAWindowManagerTakesItInAndLetsItGo)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    X11TestClient manager(display);
    ASSERT_TRUE(client.Ok() && manager.Ok());
    Platform::ReportedWindowPositions rule({client.Root()});

    const xcb_window_t window = client.MakeWindow(QRect(300, 200, 120, 80), 0, 0, false);
    const uint32_t structure[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(client.Raw(), window, XCB_CW_EVENT_MASK, structure);
    client.Sync();
    EXPECT_TRUE(HearAll(client, rule, window).empty());

    // Taken in: the size changed where the window stands, then into an unplaced frame at 0,0.
    const xcb_window_t frame = xcb_generate_id(manager.Raw());
    xcb_grab_server(manager.Raw());
    const uint32_t size[] = {130, 90};
    xcb_configure_window(manager.Raw(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_create_window(manager.Raw(), XCB_COPY_FROM_PARENT, frame, manager.Root(), 0, 0, 130, 90, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(manager.Raw(), window, frame, 0, 0);
    xcb_ungrab_server(manager.Raw());
    manager.Sync();
    std::vector<Heard> heard = HearAll(client, rule, window);
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_EQ(heard[0].type, XCB_CONFIGURE_NOTIFY);
    EXPECT_TRUE(heard[0].marked);
    EXPECT_EQ(heard[0].place, QPoint(300, 200));
    EXPECT_EQ(heard[0].size, QSize(130, 90));
    EXPECT_EQ(heard[1].type, XCB_REPARENT_NOTIFY);
    // Asked now, the server answers the frame's corner: the place the first event must not take.
    EXPECT_EQ(client.RootPosition(window), QPoint(0, 0));

    // Inside the frame a change reports the place in the frame: the server is asked, and the
    // frame once placed (with the window manager's report) gives the window's place.
    const uint32_t frameAt[] = {300, 200};
    xcb_configure_window(manager.Raw(), frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, frameAt);
    const uint32_t larger[] = {140, 100};
    xcb_configure_window(manager.Raw(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, larger);
    manager.Sync();
    SendPlace(manager, window, QRect(300, 200, 140, 100));
    heard = HearAll(client, rule, window);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[0].marked);
    EXPECT_EQ(heard[0].place, QPoint(300, 200));
    EXPECT_FALSE(heard[1].marked);
    EXPECT_EQ(heard[1].place, QPoint(300, 200));

    // Let go: back on the root where the frame stood, and its changes stand again as reported,
    // even once a frame elsewhere would answer otherwise.
    xcb_grab_server(manager.Raw());
    xcb_reparent_window(manager.Raw(), window, manager.Root(), 300, 200);
    const uint32_t moved[] = {310, 220};
    xcb_configure_window(manager.Raw(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, moved);
    xcb_reparent_window(manager.Raw(), window, frame, 0, 0);
    xcb_ungrab_server(manager.Raw());
    manager.Sync();
    heard = HearAll(client, rule, window);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].type, XCB_REPARENT_NOTIFY);
    ASSERT_EQ(heard[1].type, XCB_CONFIGURE_NOTIFY);
    EXPECT_TRUE(heard[1].marked);
    EXPECT_EQ(heard[1].place, QPoint(310, 220));
    EXPECT_EQ(heard[2].type, XCB_REPARENT_NOTIFY);

    xcb_destroy_window(manager.Raw(), frame);
    manager.Sync();
}
