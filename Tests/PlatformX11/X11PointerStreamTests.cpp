// The session's pointer on a private X server, as the gesture monitor hears it: XTest motion and
// buttons from another client arrive as movements and drags at the pointer's location, with the
// buttons numbered as the system counts them and the wheel as scrolling; nothing of the pointer
// is selected while no listener wants it.
#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include "Platform/GlobalInputStream.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11InputStream.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using Platform::GlobalInputEvent;
using TestSupport::RunMainLoopUntil;

namespace
{

TEST(X11PointerStream, ButtonNumbers)
{
    const std::pair<uint32_t, uint32_t> table[] = {{1, 1}, {3, 2}, {2, 3}, {4, 0}, {5, 0},  {6, 0},
                                                   {7, 0}, {8, 4}, {9, 5}, {10, 6}, {12, 8}, {0, 0}};
    for (const auto& [x, number] : table)
        EXPECT_EQ(Platform::X11InputStream::ButtonNumber(x), number) << "X button " << x;
}

struct Seen
{
    GlobalInputEvent::Kind kind;
    uint32_t button;
    double x, y;
};

void Motion(X11TestClient& client, int x, int y)
{
    xcb_test_fake_input(client.Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, client.Root(), int16_t(x), int16_t(y), 0);
    client.Sync();
}

void Button(X11TestClient& client, uint8_t button, bool press)
{
    xcb_test_fake_input(client.Raw(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    client.Sync();
}

TEST(X11PointerStream, XTestPointerArrivesAsMovesDragsAndScrolls)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto stream = Platform::X11InputStream::Open(display);
    ASSERT_TRUE(stream.ok()) << stream.error().toStdString();
    Platform::GlobalInputStream::Install(*stream);
    std::vector<Seen> seen;
    std::vector<GlobalInputEvent> scrolls;
    const int token = Platform::GlobalInputStream::AddListener(
        [&](const GlobalInputEvent& event)
        {
            if (event.kind == GlobalInputEvent::Kind::ScrollWheel)
                scrolls.push_back(event);
            else if (event.kind != GlobalInputEvent::Kind::KeyDown && event.kind != GlobalInputEvent::Kind::KeyUp)
                seen.push_back({event.kind, event.button, event.x, event.y});
        });
    ASSERT_TRUE(Platform::GlobalInputStream::IsWatching());

    X11TestClient pointer(display);
    ASSERT_TRUE(pointer.Ok());
    // The last event seen becomes this one.
    auto waitFor = [&](GlobalInputEvent::Kind kind, double x, double y, uint32_t button)
    {
        return RunMainLoopUntil(
            [&]
            {
                return !seen.empty() && seen.back().kind == kind && seen.back().x == x && seen.back().y == y &&
                       seen.back().button == button;
            },
            10);
    };
    Motion(pointer, 120, 80);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseMoved, 120, 80, 0));

    Button(pointer, 2, true);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseDown, 120, 80, 3));
    Motion(pointer, 300, 90);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseDragged, 300, 90, 3));
    // The left button wins a drag with both held.
    Button(pointer, 1, true);
    Motion(pointer, 310, 95);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseDragged, 310, 95, 1));
    Button(pointer, 1, false);
    Button(pointer, 2, false);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseUp, 310, 95, 3));
    Button(pointer, 8, true);
    Button(pointer, 8, false);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseUp, 310, 95, 4));

    Button(pointer, 5, true);
    Button(pointer, 5, false);
    Button(pointer, 6, true);
    Button(pointer, 6, false);
    ASSERT_TRUE(RunMainLoopUntil([&] { return scrolls.size() == 2; }, 10));
    EXPECT_EQ(scrolls[0].wheelAxis, 1u);
    EXPECT_EQ(scrolls[0].wheelDelta, -1);
    EXPECT_EQ(scrolls[1].wheelAxis, 0u);
    EXPECT_EQ(scrolls[1].wheelDelta, 1);

    // Without a listener the pointer is no longer selected: a later listener sees nothing of
    // what moved meanwhile, and the key watch goes on.
    Platform::GlobalInputStream::Retain();
    Platform::GlobalInputStream::RemoveListener(token);
    EXPECT_FALSE(Platform::GlobalInputStream::WantsPointer());
    EXPECT_TRUE(Platform::GlobalInputStream::IsWatching());
    seen.clear();
    Motion(pointer, 50, 50);
    const int again = Platform::GlobalInputStream::AddListener(
        [&](const GlobalInputEvent& event) { seen.push_back({event.kind, event.button, event.x, event.y}); });
    Motion(pointer, 60, 70);
    ASSERT_TRUE(waitFor(GlobalInputEvent::Kind::MouseMoved, 60, 70, 0));
    EXPECT_EQ(seen.size(), 1u);
    Platform::GlobalInputStream::RemoveListener(again);
    Platform::GlobalInputStream::Release();
    EXPECT_FALSE(Platform::GlobalInputStream::IsWatching());
    Platform::GlobalInputStream::Install(nullptr);
}

void Key(X11TestClient& client, uint8_t keyCode, bool press)
{
    xcb_test_fake_input(client.Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    client.Sync();
}

// Movements, clicks and scrolls carry the modifiers the keys left held (Control is Command, Shift
// is Shift), changed by each press and release.
TEST(X11PointerStream, PointerEventsCarryTheModifiersHeld)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto layout = Platform::X11KeyboardLayout::Open(display);
    ASSERT_TRUE(layout.ok()) << layout.error().toStdString();
    Platform::KeyboardLayout::Install(*layout);
    auto stream = Platform::X11InputStream::Open(display);
    ASSERT_TRUE(stream.ok()) << stream.error().toStdString();
    Platform::GlobalInputStream::Install(*stream);
    std::vector<GlobalInputEvent> seen;
    const int token = Platform::GlobalInputStream::AddListener([&](const GlobalInputEvent& event)
                                                               { seen.push_back(event); });
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    using Kind = GlobalInputEvent::Kind;
    // The last event once it is of `kind`; each step starts afresh.
    auto last = [&](Kind kind) -> const GlobalInputEvent*
    {
        if (!RunMainLoopUntil([&] { return !seen.empty() && seen.back().kind == kind; }, 10))
            return nullptr;
        return &seen.back();
    };
    constexpr uint8_t kControl = 37, kShift = 50;
    constexpr uint32_t kCommandMask = 0x100, kShiftMask = 0x200;

    Key(client, kControl, true);
    Key(client, kShift, true);
    Motion(client, 200, 200);
    const GlobalInputEvent* moved = last(Kind::MouseMoved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->modifiers, kCommandMask | kShiftMask);

    seen.clear();
    Key(client, kShift, false);
    Motion(client, 260, 200);
    moved = last(Kind::MouseMoved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->modifiers, kCommandMask);
    seen.clear();
    Button(client, 2, true);
    const GlobalInputEvent* down = last(Kind::MouseDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->modifiers, kCommandMask);
    Button(client, 2, false);
    seen.clear();
    Button(client, 4, true);
    Button(client, 4, false);
    const GlobalInputEvent* scroll = last(Kind::ScrollWheel);
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->modifiers, kCommandMask);

    seen.clear();
    Key(client, kControl, false);
    Motion(client, 260, 300);
    moved = last(Kind::MouseMoved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->modifiers, 0u);

    Platform::GlobalInputStream::RemoveListener(token);
    Platform::GlobalInputStream::Install(nullptr);
    Platform::KeyboardLayout::Install(nullptr);
}

// Motions closer together than the location is asked for, with keys and buttons among them,
// all sent at once: the stream reads them in a later batch, and nothing is lost or reordered.
// The movement before each key or button is reported before it; the last ones end at the last
// location.
TEST(X11PointerStream, KeysAndButtonsAmongQuickMotionsKeepTheirOrder)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto stream = Platform::X11InputStream::Open(display);
    ASSERT_TRUE(stream.ok()) << stream.error().toStdString();
    Platform::GlobalInputStream::Install(*stream);
    std::vector<Seen> seen;
    const int token = Platform::GlobalInputStream::AddListener(
        [&](const GlobalInputEvent& event) { seen.push_back({event.kind, event.button, event.x, event.y}); });
    X11TestClient pointer(display);
    ASSERT_TRUE(pointer.Ok());
    using Kind = GlobalInputEvent::Kind;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        const int base = 100 + 200 * round;
        Motion(pointer, base, base);
        ASSERT_TRUE(RunMainLoopUntil([&] { return !seen.empty() && seen.back().x == base && seen.back().y == base; },
                                     10));
        seen.clear();
        xcb_connection_t* c = pointer.Raw();
        auto move = [&](int offset)
        {
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, pointer.Root(), int16_t(base + offset),
                                int16_t(base + offset), 0);
        };
        move(10);
        xcb_test_fake_input(c, XCB_KEY_PRESS, 38, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, 38, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        move(20);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 2, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        move(30);
        move(40);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 2, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        pointer.Sync();
        ASSERT_TRUE(RunMainLoopUntil([&] { return !seen.empty() && seen.back().kind == Kind::MouseUp; }, 10));

        std::vector<Kind> kinds;
        for (const Seen& event : seen)
            if (kinds.empty() || kinds.back() != event.kind)
                kinds.push_back(event.kind);
        const std::vector<Kind> expected = {Kind::MouseMoved, Kind::KeyDown, Kind::KeyUp, Kind::MouseMoved,
                                            Kind::MouseDown,  Kind::MouseDragged, Kind::MouseUp};
        EXPECT_EQ(kinds, expected);
        ASSERT_GE(seen.size(), 2u);
        const Seen& drag = seen[seen.size() - 2];
        EXPECT_EQ(drag.button, 3u);
        EXPECT_EQ(drag.x, base + 40);
        EXPECT_EQ(seen.back().button, 3u);
        EXPECT_EQ(seen.back().x, base + 40);
        EXPECT_EQ(seen.back().y, base + 40);
    }
    Platform::GlobalInputStream::RemoveListener(token);
    Platform::GlobalInputStream::Install(nullptr);
}

} // namespace
