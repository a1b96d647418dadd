// The engine program on a private X server, started on a macro file with a mouse gesture
// trigger, and the gesture drawn from another X client through XTest as a hand would: the middle
// button held, right, a pause, then down. Each point is sent once the engine has seen the one
// before (its gesture log), so that no two arrive in one batch. The drawing is done over a window
// of the test's own: a middle press on the bare root would open the window manager's menu.
#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include "Engine/EnginePreferences.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;

namespace
{

QString UIDInX11EngineGesture(int n)
{
    return QStringLiteral("6A2F5C00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariant MacroFileInX11EngineGesture(const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), UIDInX11EngineGesture(900)},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Gestures")},
                                  {QStringLiteral("UID"), UIDInX11EngineGesture(1)},
                                  {QStringLiteral("Macros"), macros}}}},
    };
}

QVariantMap MacroInX11EngineGesture(const QString& name, int uid, const QVariantMap& trigger)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), UIDInX11EngineGesture(uid)},
            {QStringLiteral("Triggers"), QVariantList{trigger}},
            {QStringLiteral("Actions"), QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                                                 {QStringLiteral("Title"), name},
                                                                 {QStringLiteral("Text"), name}}}}};
}

qsizetype LinesWith(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}

TEST(X11EngineGesture, AMiddleButtonDragRightThenDownFiresItsTrigger)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // The pause between the strokes waits for the engine's note; a busy machine must not let the
    // gesture time out meanwhile.
    TestSupport::WriteEnginePreferences({{QStringLiteral("GestureZapTime"), 10.0f}});
    const QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("Gesture")},
                              {QStringLiteral("Gesture"), QStringLiteral("→↓")},
                              {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
                              {QStringLiteral("Button"), qint64(2)}};
    const QVariantMap wrong{{QStringLiteral("MacroTriggerType"), QStringLiteral("Gesture")},
                            {QStringLiteral("Gesture"), QStringLiteral("→↓")},
                            {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
                            {QStringLiteral("Button"), qint64(4)}};
    EngineMacroRuns runs;
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine,
        {.root = MacroFileInX11EngineGesture({MacroInX11EngineGesture(QStringLiteral("Middle Gesture"), 10, trigger),
                            MacroInX11EngineGesture(QStringLiteral("Side Gesture"), 11, wrong)})},
        QStringLiteral("HExecuteActionListEntry GestureMonitor")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    X11TestClient hand(display);
    ASSERT_TRUE(hand.Ok());
    constexpr uint32_t kStaticGravity = 10;
    const xcb_window_t canvas = hand.MakeWindow(QRect(0, 0, 600, 500), 0, kStaticGravity);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            auto* attributes =
                xcb_get_window_attributes_reply(hand.Raw(), xcb_get_window_attributes(hand.Raw(), canvas), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return viewable;
        },
        10));
    const auto moveTo = [&](int x, int y, const QString& seen)
    {
        const qsizetype before = LinesWith(seen);
        xcb_test_fake_input(hand.Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, hand.Root(), int16_t(x), int16_t(y), 0);
        hand.Sync();
        return TestSupport::RunMainLoopUntil([&] { return LinesWith(seen) > before; }, 10);
    };
    const QString gotStart = QStringLiteral("State: Got Start at (100.000000,100.000000)");
    ASSERT_TRUE(moveTo(90, 100, QStringLiteral("State: ")));
    xcb_test_fake_input(hand.Raw(), XCB_BUTTON_PRESS, 2, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();
    ASSERT_TRUE(moveTo(100, 100, gotStart));
    ASSERT_TRUE(moveTo(220, 100, QStringLiteral("Note Gesture: → ➤ →")));
    ASSERT_TRUE(moveTo(220, 220, QStringLiteral("Note Gesture: ↓ ➤ →↓")));
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Middle Gesture")));
    xcb_test_fake_input(hand.Raw(), XCB_BUTTON_RELEASE, 2, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();

    EXPECT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(runs.Count(QStringLiteral("Side Gesture")), 0);
    EXPECT_EQ(runs.Count(QStringLiteral("Middle Gesture")), 1);
    EXPECT_TRUE(engine.Quit());
}

} // namespace
