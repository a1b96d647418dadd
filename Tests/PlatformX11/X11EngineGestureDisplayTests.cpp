// The engine program on a private X server shows what its gesture recogniser sees while the
// editor asks for it (QV_GestureStartMonitoring over the bus, as the editor's gesture field posts
// it): an overlay over the whole screen, drawing each completed stroke over another client's
// window, read back from the screen as any client reads it; the overlay goes when monitoring
// stops. The strokes are sent through XTest over a window of the test's own, each point once the
// engine has seen the one before (its gesture log).
#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include "Engine/EnginePreferences.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11ViewableWindow.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

QVariant GestureDisplayMacroFile()
{
    const QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("Gesture")},
                              {QStringLiteral("Gesture"), QStringLiteral("→↓")},
                              {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
                              {QStringLiteral("Button"), qint64(2)}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Shown Gesture")},
                            {QStringLiteral("UID"), QStringLiteral("6A2F5C00-0000-4000-8000-000000007710")},
                            {QStringLiteral("Triggers"), QVariantList{trigger}},
                            {QStringLiteral("Actions"),
                             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                                      {QStringLiteral("Title"), QStringLiteral("Shown")},
                                                      {QStringLiteral("Text"), QStringLiteral("Shown")}}}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6A2F5C00-0000-4000-8000-000000007700")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_20")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Gestures")},
                                  {QStringLiteral("UID"), QStringLiteral("6A2F5C00-0000-4000-8000-000000007701")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
}

// The gesture overlay's frame as "WIDTHxHEIGHT+X+Y" while xwininfo lists it viewable; empty
// otherwise.
QString GestureOverlayFrame(const QString& display)
{
    const X11ViewableWindow window = X11ViewableWindowTitled(display, QStringLiteral("Gesture Display"));
    if (window.id.isEmpty())
        return {};
    return QStringLiteral("%1x%2+%3+%4").arg(window.frame.width()).arg(window.frame.height()).arg(window.frame.x()).arg(window.frame.y());
}

qsizetype LinesWithInGestureDisplay(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}

TEST(X11EngineGestureDisplay, TheOverlayDrawsTheStrokesOverTheScreenWhileTheEditorAsks)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // The strokes wait for the engine's notes; a busy machine must not let the gesture time out.
    TestSupport::WriteEnginePreferences({{QStringLiteral("GestureZapTime"), 10.0f}});
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = GestureDisplayMacroFile()},
                                              QStringLiteral("HExecuteActionListEntry GestureMonitor")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    X11TestClient hand(display);
    ASSERT_TRUE(hand.Ok());
    const QSize screen = hand.RootSize();
    // A black window to draw over: the arrows show against it, and a middle press on the bare
    // root would open the window manager's menu.
    constexpr uint32_t kStaticGravity = 10;
    const xcb_window_t canvas = hand.MakeWindow(QRect(0, 0, 600, 500), 0, kStaticGravity);
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            auto* attributes = xcb_get_window_attributes_reply(hand.Raw(), xcb_get_window_attributes(hand.Raw(), canvas), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return viewable;
        },
        10));
    const QPoint onCanvas = [&] {
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(hand.Raw(), xcb_translate_coordinates(hand.Raw(), canvas, hand.Root(), 0, 0), nullptr);
        const QPoint corner = at ? QPoint(at->dst_x, at->dst_y) : QPoint();
        std::free(at);
        return corner;
    }();
    // The stroke's row is on the canvas, below where the status box is drawn.
    const int row = onCanvas.y() + 150;
    const int left = onCanvas.x() + 100;
    ASSERT_EQ(hand.RootPixel(left + 60, row), 0u);

    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureStartMonitoring"));
    const QString wholeScreen = QStringLiteral("%1x%2+0+0").arg(screen.width()).arg(screen.height());
    EXPECT_TRUE(RunMainLoopUntil([&] { return GestureOverlayFrame(display) == wholeScreen; }, 20))
        << GestureOverlayFrame(display).toStdString();

    const auto moveTo = [&](int x, int y, const QString& seen)
    {
        const qsizetype before = LinesWithInGestureDisplay(seen);
        xcb_test_fake_input(hand.Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, hand.Root(), int16_t(x), int16_t(y), 0);
        hand.Sync();
        return RunMainLoopUntil([&] { return LinesWithInGestureDisplay(seen) > before; }, 10);
    };
    ASSERT_TRUE(moveTo(left - 10, row, QStringLiteral("State: ")));
    xcb_test_fake_input(hand.Raw(), XCB_BUTTON_PRESS, 2, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();
    ASSERT_TRUE(moveTo(left, row, QStringLiteral("State: Got Start")));
    // Right, drawn a little upwards: the completed stroke is redrawn level through its midpoint.
    ASSERT_TRUE(moveTo(left + 120, row - 6, QStringLiteral("Note Gesture: → ➤ →")));
    ASSERT_TRUE(moveTo(left + 120, row + 114, QStringLiteral("Note Gesture: ↓ ➤ →↓")));
    xcb_test_fake_input(hand.Raw(), XCB_BUTTON_RELEASE, 2, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();

    // The level arrow's shaft at the stroke's midpoint height (a one-point line may straddle two
    // rows of pixels); nothing away from the arrows.
    const int middle = row - 3;
    const auto shaftShown = [&] {
        return hand.RootPixel(left + 60, middle - 1) != 0u || hand.RootPixel(left + 60, middle) != 0u;
    };
    EXPECT_TRUE(RunMainLoopUntil(shaftShown, 10)) << "the completed stroke is not on the screen";
    // Not where the stroke itself ran, a little lower at that point.
    EXPECT_EQ(hand.RootPixel(left + 20, row - 1), 0u);
    EXPECT_EQ(hand.RootPixel(left + 60, middle + 40), 0u) << "the overlay covers the canvas";

    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureStopMonitoring"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return GestureOverlayFrame(display).isEmpty(); }, 20));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !shaftShown(); }, 10));
    EXPECT_TRUE(engine.Quit());
}

} // namespace
