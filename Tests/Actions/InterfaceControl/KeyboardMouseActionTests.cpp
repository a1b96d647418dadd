// Mouse, scroll, keystroke, modifier, layout and user-switch actions on the simulated desktop with
// the input recorded, run by the executor on the test clock: where clicks land, what older
// files load as, how recorded actions fold together, and the failures with their texts. The
// same actions reach a real X server in the X11 engine tests.
#include <gtest/gtest.h>

#include <unistd.h>
#include <pwd.h>

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDir>
#include <QRegularExpression>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/InterfaceControl/AFastUserSwitch.h"
#include "Actions/InterfaceControl/AMouseMoveAndClick.h"
#include "Actions/InterfaceControl/AScrollWheelEvent.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "Actions/InterfaceControl/ASetKeyboardLayout.h"
#include "Actions/InterfaceControl/ASimulateKeystroke.h"
#include "Actions/InterfaceControl/ASimulateModifiers.h"
#include "Actions/Text/AInsertText.h"
#include "Engine/QVInstallHooks.h"
#include "LogTestSupport.h"
#include "PrivateSystemBus.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/InputEventSink.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/RecordingInputEventSink.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "DesktopTestSupport.h"
#include "Defines/QVVariables.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XRunningApplicationsList.h"

using namespace ExecutorTest;
using namespace Platform;

namespace KeyboardMouseActionTests
{
QVariantMap Typed(const char* type, QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QString::fromLatin1(type));
    return keys;
}

QString LoadFailure(const QVariantMap& dictionary)
{
    try
    {
        Load(dictionary);
    }
    catch (const XException& e)
    {
        return e.Message();
    }
    return QStringLiteral("(loaded)");
}

template <typename A>
std::unique_ptr<A> LoadAs(const QVariantMap& dictionary)
{
    std::unique_ptr<HBaseAction> loaded = Load(dictionary);
    auto* typed = dynamic_cast<A*>(loaded.get());
    if (!typed)
        return nullptr;
    loaded.release();
    return std::unique_ptr<A>(typed);
}

QVariantMap Keystroke(qint64 keyCode, qint64 modifiers)
{
    return Typed("SimulateKeystroke", {{"KeyCode", keyCode}, {"Modifiers", modifiers}});
}

DesktopApplication App(const QString& name, const QString& bundle)
{
    const QString folder = QDir::homePath() + QStringLiteral("/apps");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name.toLower();
    TestSupport::WriteFile(path, "#!/bin/sh\n");
    DesktopApplication application;
    application.name = name;
    application.path = path;
    application.bundleIdentifier = bundle;
    return application;
}

constexpr uint16_t kKeyA = 0, kKeyB = 11, kKeyC = 8;

class KeyboardMouseRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        // The found-image value lives in the variable store.
        QVVariables::Finish();
        QVVariables::Start();
        UCGRemoteControl::ResetForTesting();
        // Distinct delays would only slow the clock down; the order of events is what counts.
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
        XDesktop::Install(mDesktop);
        // After the desktop, which brings a sink and a layout of its own.
        Platform::InputEventSink::Install(mSink);
        auto layout = FixedKeyboardLayout::Compile(QStringLiteral("us,de"));
        ASSERT_TRUE(layout) << layout.error().toStdString();
        mLayout = *layout;
        KeyboardLayout::Install(mLayout);
        SystemDefinedKeys::ResetForTesting();
        Accessibility::Install(mElements);
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        mEditor = mDesktop->LaunchInFront(App(QStringLiteral("Editor"), QStringLiteral("org.example.Editor")));
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
        XRunningApplicationsList::Stop();
        Accessibility::Install(nullptr);
        XDesktop::Install(nullptr);
        UCGRemoteControl::ResetForTesting();
        Platform::InputEventSink::Install(nullptr);
        KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        InstallInputHooks();
    }

    // Runs the action; the execution's action result after it (its failure, if any).
    QString Run(std::unique_ptr<HBaseAction> action)
    {
        mSink->Clear();
        QString result = QStringLiteral("(not run)");
        auto after = NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        action->SetStopOnFailure(0);
        list->AppendAction(std::move(action));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        // Image searches run on other threads, in real time.
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        return result;
    }

    QStringList Events() const { return mSink->Descriptions(); }
    QStringList Clicks() const
    {
        QStringList clicks = Events().filter(QStringLiteral("mouse"));
        clicks << Events().filter(QStringLiteral("drag"));
        return clicks;
    }

    void OneWindow(const QRectF& frame)
    {
        mDesktop->SetWindows({DesktopWindow{21, mEditor, QStringLiteral("Document"), "AXStandardWindow", frame, true,
                                            true}});
    }

    std::shared_ptr<RecordingInputEventSink> mSink = std::make_shared<RecordingInputEventSink>();
    std::shared_ptr<FixedKeyboardLayout> mLayout;
    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    std::shared_ptr<SimulatedAccessibility> mElements = std::make_shared<SimulatedAccessibility>();
    qint64 mEditor = 0;
};

TEST_F(KeyboardMouseRun, ClickPlacesFromEachReferenceAndFailsWithoutAWindow)
{
    mDesktop->SetWindows({});
    auto click = std::make_unique<AMouseMoveAndClick>();
    EXPECT_EQ(Run(std::move(click)), qvr::localized(QStringLiteral("MouseClickNoFrontWindow")));
    EXPECT_TRUE(Events().isEmpty()) << Events().join(" | ").toStdString();

    // A 101 by 41 window: half its size rounds up, so the centre is 51 and 21 in.
    OneWindow(QRectF(100, 50, 101, 41));
    mDesktop->SetMouseLocation(QPointF(7, 9));
    mSink->SetPointerLocation(QPointF(7, 9));
    struct Case
    {
        MouseRelativeType relative;
        MouseRelativeCornerType corner;
        const char* horizontal;
        const char* vertical;
        const char* down;
    } cases[] = {
        {MouseRelativeType::Window, MouseRelativeCornerType::Center, "0", "0", "mousedown 0 (151,71) click 1"},
        {MouseRelativeType::Window, MouseRelativeCornerType::BottomRight, "-1", "2.5", "mousedown 0 (200,94) click 1"},
        {MouseRelativeType::Window, MouseRelativeCornerType::TopLeft, "WINDOW(Width)/2", "0",
         "mousedown 0 (151,50) click 1"},
        {MouseRelativeType::Screen, MouseRelativeCornerType::TopRight, "-20", "10", "mousedown 0 (1900,10) click 1"},
        {MouseRelativeType::Mouse, MouseRelativeCornerType::BottomRight, "3", "4", "mousedown 0 (10,13) click 1"},
        {MouseRelativeType::Absolute, MouseRelativeCornerType::Center, "300", "400", "mousedown 0 (300,400) click 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.down);
        auto action = std::make_unique<AMouseMoveAndClick>();
        action->SetRelative(c.relative);
        action->SetCorner(c.corner);
        action->SetHorizontal(QString::fromLatin1(c.horizontal));
        action->SetVertical(QString::fromLatin1(c.vertical));
        EXPECT_EQ(Run(std::move(action)), QStringLiteral("OK"));
        ASSERT_FALSE(Clicks().isEmpty()) << Events().join(" | ").toStdString();
        EXPECT_EQ(Clicks().first().left(qsizetype(strlen(c.down))).toStdString(), c.down);
    }

    auto broken = std::make_unique<AMouseMoveAndClick>();
    broken->SetHorizontal(QStringLiteral("1+"));
    EXPECT_EQ(Run(std::move(broken)),
              QVFormat(qvr::localized(QStringLiteral("MouseClickCalculateFailed")), QStringLiteral("1+")));
    EXPECT_TRUE(Clicks().isEmpty());
}

TEST_F(KeyboardMouseRun, ClickAtAFoundImageOrFailWhereItIsNot)
{
    auto atImage = [](const char* corner, const char* horizontal, const QVariantMap& area)
    {
        auto action = LoadAs<AMouseMoveAndClick>(Typed("MouseMoveAndClick", {{"Relative", "Image"},
                                                                             {"ImageSelection", "Top"},
                                                                             {"RelativeCorner", corner},
                                                                             {"HorizontalPositionExpression", horizontal},
                                                                             {"ScreenArea", area}}));
        ActionImageSource source;
        source.SetImage(ScreenPiece(240, 150, 30, 30));
        action->SetImageSource(source);
        return action;
    };
    const QVariantMap everywhere{{"ScreenAreaType", "ScreenAll"}};
    // The screen's pattern repeats, so the topmost of the places is taken.
    EXPECT_EQ(Run(atImage("Center", "IMAGE(Width)/3", everywhere)).toStdString(), "OK");
    ASSERT_FALSE(Clicks().isEmpty()) << Events().join(" | ").toStdString();
    EXPECT_EQ(Clicks().first().toStdString(), "mousedown 0 (265,165) click 1 [0]");

    // The place it took is the macro's found-image value from then on.
    QString found;
    auto probe = NewProbe();
    probe->onDo = [&]
    {
        found = QVVariables::GetExecutionGroupSpecialValue(VariableInstanceInformation::FromCurrent(),
                                                           kQVVariablesLastFoundImage);
    };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(atImage("TopLeft", "0", everywhere));
    list->AppendAction(std::make_unique<ScriptedAction>(probe, Settings{}));
    ExecutorFixture::Run(list);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [this]
        {
            Tick();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    EXPECT_EQ(found.toStdString(), "240,150,30,30,0");

    const QVariantMap elsewhere{{"ScreenAreaType", "Area"},
                                {"LeftExpression", "300"},
                                {"TopExpression", "300"},
                                {"WidthExpression", "200"},
                                {"HeightExpression", "200"}};
    EXPECT_EQ(Run(atImage("TopLeft", "0", elsewhere)), qvr::localized(QStringLiteral("MouseClickNoImageFound")));
    EXPECT_TRUE(Clicks().isEmpty());
}

TEST_F(KeyboardMouseRun, ClickKindsPostTheirButtonEvents)
{
    OneWindow(QRectF(0, 0, 400, 300));
    auto make = [](int count, uint32_t button, MouseDragType drag)
    {
        auto action = std::make_unique<AMouseMoveAndClick>();
        action->SetRelative(MouseRelativeType::Absolute);
        action->SetHorizontal(QStringLiteral("40"));
        action->SetVertical(QStringLiteral("30"));
        action->SetClickCount(count);
        action->SetButton(button);
        action->SetDrag(drag);
        return action;
    };
    EXPECT_EQ(Run(make(2, 0, MouseDragType::None)), "OK");
    EXPECT_EQ(Clicks().filter("mousedown").size(), 2) << Events().join(" | ").toStdString();
    EXPECT_TRUE(Events().filter("mousedown").last().contains("click 2"));

    EXPECT_EQ(Run(make(1, 1, MouseDragType::None)), "OK");
    EXPECT_TRUE(Clicks().first().startsWith("mousedown 1 (40,30)"));

    // Held: the button stays down until a release (or until the macro ends).
    mSink->Clear();
    QStringList whileHeld;
    auto probe = NewProbe();
    probe->onDo = [&] { whileHeld = Clicks(); };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(make(1, 0, MouseDragType::Hold));
    list->AppendAction(std::make_unique<ScriptedAction>(probe, Settings{}));
    list->AppendAction(make(-1, 0, MouseDragType::None));
    ExecutorFixture::Run(list);
    EXPECT_TRUE(TickUntil(
        []
        {
            TestSupport::RunPendingEvents();
            return !HExecuteActionListManager::IsExecuting();
        }));
    EXPECT_EQ(whileHeld, QStringList{"mousedown 0 (40,30) click 1 [0]"});
    ASSERT_EQ(Clicks().size(), 2) << Events().join(" | ").toStdString();
    EXPECT_TRUE(Clicks().last().startsWith("mouseup 0")) << Clicks().last().toStdString();

    // Moving only posts no button at all.
    EXPECT_EQ(Run(make(0, 0, MouseDragType::None)), "OK");
    EXPECT_TRUE(Clicks().isEmpty());
    EXPECT_TRUE(Events().last().startsWith("move (40,30)")) << Events().join(" | ").toStdString();

    auto drag = make(1, 0, MouseDragType::Relative);
    drag->SetDragHorizontalPos(50);
    EXPECT_EQ(Run(std::move(drag)), "OK");
    EXPECT_TRUE(Events().filter("drag").first().startsWith("drag 0 (90,30)")) << Events().join(" | ").toStdString();
    EXPECT_TRUE(Events().filter("mouseup").last().contains("(90,30)"));
}

TEST_F(KeyboardMouseRun, ClickKeysLoadWithTheirDefaultsAndSaveBack)
{
    struct Case
    {
        QVariantMap keys;
        int32_t clickCount;
        MouseRelativeType relative;
        MouseRelativeCornerType corner;
        const char* horizontal;
    } cases[] = {
        {{{"Action", "Move"}}, 0, MouseRelativeType::Window, MouseRelativeCornerType::TopLeft, "0"},
        {{{"Action", "Click"}}, 1, MouseRelativeType::Window, MouseRelativeCornerType::TopLeft, "0"},
        {{{"Action", "Sideways"}, {"ClickCount", qint64(3)}, {"Relative", "Screen"}, {"RelativeCorner", "Center"}},
         3, MouseRelativeType::Screen, MouseRelativeCornerType::Center, "0"},
        {{{"HorizontalPosition", qint64(-12)}, {"Relative", "Nowhere"}}, 1, MouseRelativeType::Window,
         MouseRelativeCornerType::TopLeft, "-12"},
    };
    for (const Case& c : cases)
    {
        const auto loaded = LoadAs<AMouseMoveAndClick>(Typed("MouseMoveAndClick", c.keys));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetClickCount(), c.clickCount);
        EXPECT_EQ(loaded->GetRelative(), c.relative);
        EXPECT_EQ(loaded->GetCorner(), c.corner);
        EXPECT_EQ(loaded->GetHorizontal(), QString::fromLatin1(c.horizontal));
    }
    // The action name tells what the click does; the recorded details only go to the recorder.
    auto click = std::make_unique<AMouseMoveAndClick>();
    click->SetRestoreMouseLocation(true);
    click->SetRecordedDetails({{"kRecordedClickPositionKey", "{1, 2}"}});
    EXPECT_EQ(click->CopyToPropertyList().value("Action"), "Click");
    EXPECT_FALSE(click->CopyToPropertyList().contains("RecordedDetails"));
    EXPECT_TRUE(click->CopyToPropertyList(true).contains("RecordedDetails"));
    click->SetClickCount(0);
    EXPECT_EQ(click->CopyToPropertyList().value("Action"), "Move");
    EXPECT_FALSE(click->CopyToPropertyList().contains("WaitForImage"));
}

TEST_F(KeyboardMouseRun, RecordedClicksBecomeDragsAndFoldIntoDoubleClicks)
{
    OneWindow(QRectF(100, 50, 400, 300));
    const auto still = AMouseMoveAndClick::CreateRecordedClick(1, 1, {140, 80}, {144, 84}, true, 0);
    EXPECT_EQ(still->GetDrag(), MouseDragType::None);
    EXPECT_EQ(still->GetRelative(), MouseRelativeType::Window);
    EXPECT_EQ(still->GetHorizontal(), "40");
    EXPECT_EQ(still->GetVertical(), "30");
    ASSERT_TRUE(still->GetRecordedDetails());
    EXPECT_EQ(still->GetRecordedDetails()->value("kRecordedClickWindowFrameKey"), "{{100, 50}, {400, 300}}");

    const auto dragged = AMouseMoveAndClick::CreateRecordedClick(2, 1, {140, 80}, {145, 80}, false, 0x200);
    EXPECT_EQ(dragged->GetDrag(), MouseDragType::Relative);
    EXPECT_EQ(dragged->GetDragHorizontal(), "5");
    EXPECT_EQ(dragged->GetDragVertical(), "0");
    EXPECT_EQ(dragged->GetRelative(), MouseRelativeType::Screen);
    EXPECT_EQ(dragged->GetButton(), 1u);
    EXPECT_EQ(dragged->GetModifiers(), 0x200u);

    const auto second = AMouseMoveAndClick::CreateRecordedClick(1, 2, {140, 80}, {140, 80}, true, 0);
    const auto third = AMouseMoveAndClick::CreateRecordedClick(1, 3, {140, 80}, {140, 80}, true, 0);
    auto twice = still->Merge(*second);
    ASSERT_TRUE(twice);
    auto thrice = twice->Merge(*third);
    ASSERT_TRUE(thrice);
    EXPECT_EQ(static_cast<AMouseMoveAndClick&>(*thrice).GetClickCount(), 3);
    EXPECT_FALSE(thrice->Merge(*third));     // no fourth click
    EXPECT_FALSE(still->Merge(*third));      // counts must follow on
    EXPECT_FALSE(dragged->Merge(*second));   // another button, another place
}

TEST_F(KeyboardMouseRun, ScrollingPostsPiecesAndReadsOlderFiles)
{
    const auto older = LoadAs<AScrollWheelEvent>(
        Typed("ScrollWheelEvent", {{"ScrollDirection", "Vertical"}, {"ScrollAmount", qint64(-3)},
                                   {"ScrollAmountExpression", "7"}}));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->GetDirection(), ScrollWheelDirection::Down);
    EXPECT_EQ(older->GetAmount(), "180");
    EXPECT_EQ(older->CopyToPropertyList().value("ScrollDirection"), "Down");
    const auto sideways = LoadAs<AScrollWheelEvent>(Typed("ScrollWheelEvent", {{"ScrollDirection", "Horizontal"}}));
    EXPECT_EQ(sideways->GetDirection(), ScrollWheelDirection::Left);
    EXPECT_EQ(sideways->GetAmount(), "60");

    auto scroll = [](const char* amount, ScrollWheelDirection direction)
    {
        auto action = std::make_unique<AScrollWheelEvent>();
        action->SetAmount(QString::fromLatin1(amount));
        action->SetDirection(direction);
        return action;
    };
    EXPECT_EQ(Run(scroll("25", ScrollWheelDirection::Up)), "OK");
    EXPECT_EQ(Events(), (QStringList{"scroll 10", "scroll 8", "scroll 7"}));
    EXPECT_EQ(Run(scroll("12.5", ScrollWheelDirection::Left)), "OK");
    EXPECT_EQ(Events(), (QStringList{"scroll 0,7", "scroll 0,6"}));
    EXPECT_EQ(Run(scroll("5000", ScrollWheelDirection::Down)), "OK");
    int total = 0;
    for (const RecordingInputEventSink::Posted& posted : mSink->Events())
        total += posted.event.wheel1;
    EXPECT_EQ(total, -1000);
    EXPECT_EQ(Run(scroll("two", ScrollWheelDirection::Down)), "Scroll Wheel failed to evaluate two");
    EXPECT_TRUE(Events().isEmpty());
}

TEST_F(KeyboardMouseRun, RecordedScrollsAddUpInOneDirection)
{
    auto scroll = [](const char* amount, ScrollWheelDirection direction)
    {
        auto action = std::make_unique<AScrollWheelEvent>();
        action->SetAmount(QString::fromLatin1(amount));
        action->SetDirection(direction);
        return action;
    };
    const auto down = scroll("0", ScrollWheelDirection::Up)->Merge(*scroll("5", ScrollWheelDirection::Down));
    ASSERT_TRUE(down);
    EXPECT_EQ(static_cast<AScrollWheelEvent&>(*down).GetDirection(), ScrollWheelDirection::Down);
    EXPECT_EQ(static_cast<AScrollWheelEvent&>(*down).GetAmount(), "5");
    const auto more = scroll("5", ScrollWheelDirection::Down)->Merge(*scroll("7", ScrollWheelDirection::Down));
    ASSERT_TRUE(more);
    EXPECT_EQ(static_cast<AScrollWheelEvent&>(*more).GetAmount(), "12");
    EXPECT_FALSE(scroll("5", ScrollWheelDirection::Up)->Merge(*scroll("5", ScrollWheelDirection::Down)));
    EXPECT_FALSE(scroll("5", ScrollWheelDirection::Up)->Merge(*scroll("2+3", ScrollWheelDirection::Up)));
    EXPECT_FALSE(scroll("9223372036854775807", ScrollWheelDirection::Up)
                     ->Merge(*scroll("1", ScrollWheelDirection::Up)));
}

TEST_F(KeyboardMouseRun, KeystrokeKeysAreRequiredAndDescribeTheKeystroke)
{
    EXPECT_EQ(LoadFailure(Typed("SimulateKeystroke", {{"Modifiers", qint64(0)}})),
              "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )");
    EXPECT_EQ(LoadFailure(Keystroke(65536, 0)), "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )");
    EXPECT_EQ(LoadFailure(Typed("SimulateKeystroke", {{"KeyCode", qint64(1)}})),
              "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )");
    EXPECT_EQ(LoadFailure(Keystroke(1, qint64(1) << 32)), "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )");

    const auto none = Load(Keystroke(0x7fff, 0x100));
    EXPECT_EQ(none->GetActionDescriptionString(), none->GetActionTitle());
    const auto held = Load(Typed("SimulateKeystroke", {{"KeyCode", qint64(kKeyA)}, {"Modifiers", qint64(0x100)},
                                                       {"Press", "PressAndHold"}}));
    const QString description = held->GetActionDescriptionString();
    EXPECT_TRUE(description.contains(SystemDefinedKeys::GetKeystrokeText(0x100, kKeyA, KeyTextFormatLong)))
        << description.toStdString();
    EXPECT_NE(description, Load(Keystroke(kKeyA, 0x100))->GetActionDescriptionString());
    EXPECT_EQ(held->CopyToPropertyList().value("Press"), "PressAndHold");
    EXPECT_FALSE(Load(Keystroke(kKeyA, 0))->CopyToPropertyList().contains("Press"));
}

TEST_F(KeyboardMouseRun, KeystrokesAndModifiersReachTheInputStream)
{
    EXPECT_EQ(Run(Load(Keystroke(kKeyA, 0x200))), "OK");
    EXPECT_EQ(Events().filter(QRegularExpression("^(down|up) 0 ")).size(), 2) << Events().join(" | ").toStdString();
    EXPECT_TRUE(Events().contains("down 56 [20000]")) << Events().join(" | ").toStdString();

    // Held modifiers stay down after the action, until released (or the macro ends).
    auto hold = std::make_unique<ASimulateModifiers>();
    hold->SetModifiers(0x800);
    hold->SetPress(PressAndHold);
    auto release = std::make_unique<ASimulateModifiers>();
    release->SetModifiers(0x800);
    release->SetPress(Release);
    mSink->Clear();
    auto list = std::make_shared<HActionList>();
    bool heldBetween = false;
    auto probe = NewProbe();
    probe->onDo = [&] { heldBetween = (mSink->ModifierFlags() & 0x80000) != 0; };
    list->AppendAction(std::move(hold));
    list->AppendAction(std::make_unique<ScriptedAction>(probe, Settings{}));
    list->AppendAction(std::move(release));
    ExecutorFixture::Run(list);
    EXPECT_TRUE(TickUntil(
        []
        {
            TestSupport::RunPendingEvents();
            return !HExecuteActionListManager::IsExecuting();
        }));
    EXPECT_TRUE(heldBetween);
    EXPECT_EQ(mSink->ModifierFlags() & 0x80000, 0u);
}

TEST_F(KeyboardMouseRun, ModifiersNeverRepeatAndNameTheirKeys)
{
    ScopedLogPreferences logging({});
    const auto repeat = LoadAs<ASimulateModifiers>(
        Typed("SimulateModifiers", {{"Modifiers", qint64(0x100)}, {"Press", "PressAndRepeat"}}));
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->GetPress(), PressAndHold);
    EXPECT_EQ(repeat->CopyToPropertyList().value("Press"), "PressAndHold");
    EXPECT_TRUE(ScopedLogPreferences::Lines().join("\n").contains("mPress != RemoteControlPress::kPressAndRepeat"));
    EXPECT_EQ(LoadFailure(Typed("SimulateModifiers", {})), "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )");

    auto none = std::make_unique<ASimulateModifiers>();
    none->SetModifiers(0);
    const QString format = qvr::localized(QStringLiteral("qvSimulateModifiersPressAndReleaseTitleFormat"));
    EXPECT_EQ(none->GetActionDescriptionString(),
              QVFormat(format, qvr::localized(QStringLiteral("qvSimulateModifiersNoModifiers")), QStringLiteral("s")));
    none->SetModifiers(0x100);
    EXPECT_EQ(none->GetActionDescriptionString(),
              QVFormat(format, qvr::localized(QStringLiteral("qvModifierCommand")), QString()));
    // Control, Option, Shift, Command, whatever order the bits are in.
    none->SetModifiers(0x1000 | 0x100 | 0x800);
    const QString separator = qvr::localized(QStringLiteral("qvModifierKeyLongSeparator"));
    EXPECT_EQ(none->GetActionDescriptionString(),
              QVFormat(format,
                       QStringList{qvr::localized("qvModifierControl"), qvr::localized("qvModifierOption"),
                                   qvr::localized("qvModifierCommand")}
                           .join(separator),
                       QStringLiteral("s")));
}

TEST_F(KeyboardMouseRun, RecordedKeystrokesMergeIntoTypingOrDropTheirMenuItem)
{
    const auto typing = Load(Keystroke(kKeyA, 0))->Merge(*Load(Keystroke(kKeyB, 0)));
    ASSERT_TRUE(typing);
    ASSERT_EQ(typing->GetActionType(), HActionType::InsertText);
    const auto& text = static_cast<const AInsertText&>(*typing);
    EXPECT_EQ(text.GetText().GetString(), "ab");
    EXPECT_EQ(text.GetAction(), kInsertTextByTyping);
    EXPECT_EQ(text.GetProcessingMode(), kNothing);
    const auto shifted = Load(Keystroke(kKeyA, 0x200))->Merge(*Load(Keystroke(kKeyB, 0)));
    ASSERT_TRUE(shifted);
    EXPECT_EQ(static_cast<const AInsertText&>(*shifted).GetText().GetString(), "Ab");

    struct Case
    {
        const char* what;
        QVariantMap first, next;
    } never[] = {
        {"Control", Keystroke(kKeyA, 0x1000), Keystroke(kKeyB, 0)},
        {"Control next", Keystroke(kKeyA, 0), Keystroke(kKeyB, 0x1000)},
        {"Return", Keystroke(36, 0), Keystroke(kKeyB, 0)},
        {"held", Typed("SimulateKeystroke", {{"KeyCode", qint64(kKeyA)}, {"Modifiers", qint64(0)},
                                             {"Press", "PressAndHold"}}),
         Keystroke(kKeyB, 0)},
    };
    for (const Case& c : never)
        EXPECT_FALSE(Load(c.first)->Merge(*Load(c.next))) << c.what;

    // Command-C caused the Copy menu item; the recorder keeps the keystroke alone.
    DesktopMenuItem copy;
    copy.title = QStringLiteral("Copy");
    copy.keyEquivalent = QStringLiteral("c");
    copy.keyModifiers = 0x100;
    DesktopMenuItem edit;
    edit.title = QStringLiteral("Edit");
    edit.items = {copy};
    mDesktop->SetMenuBar(mEditor, {edit});
    const auto menu = Load(Typed("SelectMenuItem",
                                 {{"Menu", QVariantList{"Edit", "Copy"}},
                                  {"TargetingType", "Specific"},
                                  {"TargetApplication",
                                   QVariantMap{{"Name", "Editor"}, {"BundleIdentifier", "org.example.Editor"}}}}));
    const auto kept = Load(Keystroke(kKeyC, 0x100))->Merge(*menu);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->GetActionType(), HActionType::SimulateKeystroke);
    EXPECT_TRUE(static_cast<const ASimulateKeystroke&>(*kept).IsKeystroke(0x100, kKeyC));
    EXPECT_FALSE(Load(Keystroke(kKeyA, 0x100))->Merge(*menu));
}

TEST_F(KeyboardMouseRun, LayoutsAreTheKeymapsGroups)
{
    auto layout = std::make_unique<ASetKeyboardLayout>();
    EXPECT_EQ(Run(std::move(layout)), "Failed to select keyboard layout, layout not configured");
    auto missing = std::make_unique<ASetKeyboardLayout>();
    missing->SetLayoutID(QStringLiteral("fr"));
    EXPECT_EQ(Run(std::move(missing)), "Failed to select keyboard layout fr error -43");
    auto german = std::make_unique<ASetKeyboardLayout>();
    german->SetLayoutID(QStringLiteral("de"));
    EXPECT_EQ(Run(std::move(german)).toStdString(), "OK");
    EXPECT_EQ(mLayout->Group(), 1u);
}

TEST_F(KeyboardMouseRun, UserSwitchActivatesTheNamedUsersSessionOnOurSeat)
{
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    const QString login = QStringLiteral("org.freedesktop.login1");
    const QString path = QStringLiteral("/org/freedesktop/login1");
    const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("logind"), login));
    for (const auto& [session, seat] : {std::pair{"c1", "seat1"}, std::pair{"c2", "seat0"}})
        ASSERT_EQ(bus.Call(login, path, mock, QStringLiteral("AddSession"),
                           {QString::fromLatin1(session), QString::fromLatin1(seat), uint(4242),
                            QStringLiteral("otheruser"), false})
                      .type(),
                  QDBusMessage::ReplyMessage);

    auto run = [&](const QString& userName)
    {
        bus.Call(login, path, mock, QStringLiteral("ClearCalls"));
        AFastUserSwitch action;
        action.SetUserName(userName);
        action.DoAction();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return action.IsActionCompleted(); }, 10));
        EXPECT_FALSE(action.ThisActionHasFailed());
        return bus.MockCalls(login, path);
    };
    EXPECT_EQ(run(QStringLiteral("otheruser")), (QStringList{"ListSessions", "ActivateSession c2"}));
    // Nobody has no name, yet logind is asked.
    EXPECT_EQ(run(QString()), QStringList{"ListSessions"});
    // The user in front already.
    const passwd* me = getpwuid(getuid());
    ASSERT_TRUE(me);
    EXPECT_EQ(run(QString::fromLocal8Bit(me->pw_name)), QStringList());
}

} // namespace KeyboardMouseActionTests
