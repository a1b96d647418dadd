// The engine program on a private X server, asked from outside (the bus) to record, while
// another X client types and clicks through XTest: each reaches the asker as a recorded action,
// in order. With openbox and the Qt test program in front, a key, a click on its button and a
// drag of its window by the title bar come back as a keystroke, a click and a window move, with
// the recording window on screen meanwhile; its stop button, pressed the same way, ends the
// recording and is not recorded itself.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <xcb/xtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "MFramework/FindButton.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "X11TestClient.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::AccessibleTestApplication;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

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

// The ids of the visible windows titled exactly `title`, as xdotool finds them.
QString VisibleWindowsTitled(const QString& display, const QString& title)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(OutsideProgram("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QLatin1Char('^') + title + QLatin1Char('$')});
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The first enabled button titled `name` of the front application, as Press Button finds it.
std::optional<Platform::AccessibleElement> FindButtonNamed(const QString& name)
{
    struct Receiver : FindButton::ResultReceiver
    {
        void FindButtonResult(const std::optional<Platform::AccessibleElement>& element, bool) override
        {
            found = element;
            done = true;
        }
        std::optional<Platform::AccessibleElement> found;
        bool done = false;
    } receiver;
    const unsigned long long token = ThreadFinished::GetNewToken();
    FindButton::Find(token, QStringLiteral("test"), FindButton::kVaguelyEqual, name, true, &receiver);
    EXPECT_TRUE(RunMainLoopUntil([&] { return receiver.done; }, 15)) << name.toStdString();
    ThreadFinished::Abandon(token);
    return receiver.found;
}

std::optional<QRectF> DesktopFrame(Platform::X11Desktop& desktop, const QString& title)
{
    for (const auto& window : desktop.Windows().value_or(std::vector<Platform::DesktopWindow>()))
        if (window.title == title)
            return window.frame;
    return std::nullopt;
}

void FakePointer(X11TestClient& hand, uint8_t type, QPointF at = {})
{
    if (type == XCB_MOTION_NOTIFY)
        xcb_test_fake_input(hand.Raw(), type, 0, XCB_CURRENT_TIME, hand.Root(), int16_t(at.x()),
                            int16_t(at.y()), 0);
    else
        xcb_test_fake_input(hand.Raw(), type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();
}

// Waits until the window manager has handled everything sent to it so far: it answers a request
// for frame extents, made after those events, by setting the property on the asking window.
// (openbox folds queued pointer motions into one; a drag whose motions all arrive at once before
// it has started moving the window moves nothing, as no hand drags.)
::testing::AssertionResult WindowManagerRoundTrip(X11TestClient& hand)
{
    xcb_connection_t* c = hand.Raw();
    const xcb_window_t asker = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, asker, hand.Root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t extents = hand.Atom("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = asker;
    request.type = hand.Atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, hand.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    bool answered = false;
    RunMainLoopUntil(
        [&]
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            {
                if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
                {
                    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                    answered = answered || (notify->window == asker && notify->atom == extents);
                }
                std::free(event);
            }
            return answered;
        },
        10);
    xcb_destroy_window(c, asker);
    hand.Sync();
    if (answered)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window manager did not answer a request for frame extents";
}

} // namespace

TEST(X11EngineRecording, KeyButtonClickAndTitleBarDragOfAnotherProgramAreRecordedInOrder)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // This process reads the program's controls as the engine does, to know where to click.
    auto accessibility = Platform::AtspiAccessibility::Start();
    ASSERT_TRUE(accessibility->WaitUntilConnected(30)) << "libatspi could not reach the accessibility bus";
    Platform::Accessibility::Install(accessibility);
    struct Uninstall
    {
        ~Uninstall() { Platform::Accessibility::Install(nullptr); }
    } uninstall;
    auto desktop = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(desktop) << desktop.error().toStdString();

    const QString title = QStringLiteral("Recorded Program");
    AccessibleTestApplication program(display, {QStringLiteral("--window-title"), title});
    ASSERT_TRUE(program.WaitUntilReady());
    const auto programWindow = [&]
    { return XAXApplicationElement(program.ProcessIdentifier()).GetMainWindow(); };
    const auto inFront = [&]
    { return Platform::Accessibility::Current().FrontProcessIdentifier() == program.ProcessIdentifier(); };
    ASSERT_TRUE(RunMainLoopUntil([&] { return !programWindow().IsEmpty() && inFront(); }, 20));
    const std::optional<Platform::AccessibleElement> ok = FindButtonNamed(QStringLiteral("OK"));
    ASSERT_TRUE(ok);
    QPointF okPosition;
    QSizeF okSize;
    ASSERT_TRUE(XAXUIElement(*ok).GetPosition(okPosition) && XAXUIElement(*ok).GetSize(okSize));
    const QPointF okCentre = okPosition + QPointF(okSize.width() / 2, okSize.height() / 2);

    EngineOnX11 engine;
    ASSERT_TRUE(
        TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}, QStringLiteral("EngineServices")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    QList<QVariantMap> recorded;
    bool started = false;
    auto actions = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_RecordedAction"),
        [&](const std::optional<QVariantMap>& info)
        {
            recorded.append(PlistDictionary(info.value_or(QVariantMap()).value(QStringLiteral("Action")))
                                .value_or(QVariantMap()));
        });
    const auto type = [](const QVariantMap& action)
    { return action.value(QStringLiteral("MacroActionType")).toString(); };
    auto startedObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_RecordingStarted"), [&] { started = true; });
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartRecording"),
                                          QVariantMap{{QStringLiteral("CountDown"), false}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return started; }, 10));
    // The recording window shows without taking the program's place in front.
    const QString recordingTitle = QStringLiteral("Recording");
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return !VisibleWindowsTitled(display, recordingTitle).isEmpty(); }, 10));
    EXPECT_TRUE(inFront());

    X11TestClient hand(display);
    ASSERT_TRUE(hand.Ok());
    xcb_test_fake_input(hand.Raw(), XCB_KEY_PRESS, KEY_A + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(hand.Raw(), XCB_KEY_RELEASE, KEY_A + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    hand.Sync();
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorded.size() >= 1; }, 10));

    FakePointer(hand, XCB_MOTION_NOTIFY, okCentre);
    FakePointer(hand, XCB_BUTTON_PRESS);
    FakePointer(hand, XCB_BUTTON_RELEASE);
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("click OK 1")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorded.size() >= 2; }, 10));

    // Dragged by the middle of its title bar, just inside the frame's top edge.
    const std::optional<QRectF> before = DesktopFrame(**desktop, title);
    ASSERT_TRUE(before);
    QPointF positionBefore;
    ASSERT_TRUE(programWindow().GetPosition(positionBefore));
    const QPointF grip(before->center().x(), before->top() + 6);
    FakePointer(hand, XCB_MOTION_NOTIFY, grip);
    FakePointer(hand, XCB_BUTTON_PRESS);
    // Moved on step by step as a hand moves, each step seen by openbox before the next.
    for (int step = 1; step <= 8; ++step)
    {
        FakePointer(hand, XCB_MOTION_NOTIFY, grip + QPointF(15 * step, 10 * step));
        ASSERT_TRUE(WindowManagerRoundTrip(hand));
    }
    FakePointer(hand, XCB_BUTTON_RELEASE);
    ASSERT_TRUE(WindowManagerRoundTrip(hand));
    std::optional<QRectF> after;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            after = DesktopFrame(**desktop, title);
            return after && after->topLeft() != before->topLeft();
        },
        10))
        << "openbox did not move the window by its title bar";
    const QPointF movedBy = after->topLeft() - before->topLeft();

    // The moves come with the window samples: the last one is where the window ended up, as the
    // program itself reports its window. The drag itself is recorded when the button goes up,
    // before or after the last sample.
    const auto text = [](const QVariantMap& action, const char* key)
    { return action.value(QLatin1String(key)).toString(); };
    const auto lastMoveIsToTheWindow = [&]
    {
        QPointF now;
        if (!programWindow().GetPosition(now) || now != positionBefore + movedBy)
            return false;
        for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
            if (type(*it) == QLatin1String("ManipulateWindow"))
                return text(*it, "Action") == QLatin1String("MoveWindowTo") &&
                       text(*it, "HorizontalExpression") == QString::number(qRound(now.x())) &&
                       text(*it, "VerticalExpression") == QString::number(qRound(now.y()));
        return false;
    };
    // The drag is a click of its own. (Where it was pressed is read from the pointer when the
    // engine handles the press, so on a busy machine the drag's distance is not exact.)
    const auto isClick = [&](const QVariantMap& action)
    { return type(action) == QLatin1String("MouseMoveAndClick"); };
    const auto dragClicks = [&]
    { return recorded.size() < 2 ? 0 : std::count_if(recorded.begin() + 2, recorded.end(), isClick); };
    EXPECT_TRUE(RunMainLoopUntil([&] { return lastMoveIsToTheWindow() && dragClicks() > 0; }, 10));

    QStringList types;
    for (const QVariantMap& action : recorded)
        types << type(action);
    SCOPED_TRACE(types.join(u' ').toStdString());
    ASSERT_GE(recorded.size(), 4);
    EXPECT_EQ(type(recorded[0]), QStringLiteral("SimulateKeystroke"));
    EXPECT_EQ(recorded[0].value(QStringLiteral("KeyCode")).toLongLong(), 0); // the key A
    EXPECT_EQ(type(recorded[1]), QStringLiteral("MouseMoveAndClick"));
    // The window stood still under the click: it replays where the button is in the window.
    EXPECT_EQ(text(recorded[1], "Relative"), QStringLiteral("Window"));
    // After the click on OK, the drag and the window's moves; nothing else.
    EXPECT_EQ(dragClicks(), 1);
    for (qsizetype i = 2; i < recorded.size(); ++i)
        EXPECT_TRUE(isClick(recorded[i]) || type(recorded[i]) == QLatin1String("ManipulateWindow")) << i;

    // The recording window's stop button, pressed as a user presses it, asks every recorder to
    // stop; the editor (this test) answers with its own stop, which ends the recording and closes
    // the window. The press on the window is not recorded.
    const qsizetype recordedBefore = recorded.size();
    bool stopped = false;
    auto stopAllObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_StopAllRecording"),
        [&] { XNotificationCenter::PostNotification(QStringLiteral("QV_StopRecording")); });
    auto stoppedObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_RecordingStopped"), [&] { stopped = true; });
    bool numbered = false;
    const xcb_window_t recordingWindow = VisibleWindowsTitled(display, recordingTitle).toUInt(&numbered);
    ASSERT_TRUE(numbered);
    auto* origin = xcb_translate_coordinates_reply(
        hand.Raw(), xcb_translate_coordinates(hand.Raw(), recordingWindow, hand.Root(), 0, 0), nullptr);
    ASSERT_TRUE(origin);
    // The layout puts the stop button at 240,10 70x28 from the bottom-left of the 320x48 window.
    const QPointF stopButton(origin->dst_x + 240 + 35, origin->dst_y + 48 - 10 - 14);
    std::free(origin);
    FakePointer(hand, XCB_MOTION_NOTIFY, stopButton);
    FakePointer(hand, XCB_BUTTON_PRESS);
    FakePointer(hand, XCB_BUTTON_RELEASE);
    ASSERT_TRUE(RunMainLoopUntil([&] { return stopped; }, 10));
    EXPECT_TRUE(
        RunMainLoopUntil([&] { return VisibleWindowsTitled(display, recordingTitle).isEmpty(); }, 10));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    QStringList late;
    for (qsizetype i = recordedBefore; i < recorded.size(); ++i)
        late << QString::fromUtf8(PlistToData(recorded[i], PlistFormat::XML).value_or(QByteArray()));
    EXPECT_EQ(recorded.size(), recordedBefore) << late.join(u'\n').toStdString();
    EXPECT_TRUE(engine.Quit());
}
