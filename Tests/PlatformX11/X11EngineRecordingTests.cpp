// The engine program on a private X server, asked from outside (the bus) to record, while
// another X client types and clicks through XTest: each reaches the asker as a recorded action,
// in order.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <xcb/xtest.h>

#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::EngineOnX11;

namespace
{

QVariant EmptyMacroFile()
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6A2F5C00-0000-4000-8000-000000000900")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"), QVariantList{}},
    };
}

TEST(X11EngineRecording, TypedKeyAndClickArriveAsRecordedActionsInOrder)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}, QStringLiteral("EngineServices")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    QStringList recorded;
    bool started = false;
    auto actions = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_RecordedAction"),
        [&](const std::optional<QVariantMap>& info)
        {
            const QVariantMap action =
                PlistDictionary(info.value_or(QVariantMap()).value(QStringLiteral("Action"))).value_or(QVariantMap());
            recorded.append(action.value(QStringLiteral("MacroActionType")).toString());
        });
    auto startedObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_RecordingStarted"), [&] { started = true; });
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartRecording"),
                                          QVariantMap{{QStringLiteral("CountDown"), false}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return started; }, 10));

    X11TestClient hand(display);
    ASSERT_TRUE(hand.Ok());
    xcb_test_fake_input(hand.Raw(), XCB_KEY_PRESS, KEY_A + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(hand.Raw(), XCB_KEY_RELEASE, KEY_A + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return recorded.size() >= 1; }, 10));

    xcb_test_fake_input(hand.Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, hand.Root(), 150, 120, 0);
    xcb_test_fake_input(hand.Raw(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(hand.Raw(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return recorded.size() >= 2; }, 10));
    EXPECT_EQ(recorded, (QStringList{QStringLiteral("SimulateKeystroke"), QStringLiteral("MouseMoveAndClick")}));

    bool stopped = false;
    auto stoppedObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_RecordingStopped"), [&] { stopped = true; });
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopRecording"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stopped; }, 10));
    EXPECT_TRUE(engine.Quit());
}

} // namespace
