// The recording session fed through the scripted input stream with the test clock: how nested
// requests share one recording, the count-down, pauses and real time, click counts, and the
// quick-macro recorders collecting, merging and storing what is recorded.
#include <gtest/gtest.h>

#include <QFile>

#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/GlobalInputStream.h"
#include "Recording/QMRecordedActionLists.h"
#include "Recording/QMRecorderDomain.h"
#include "Recording/QVERecording.h"
#include "TestSupport.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XRunningApplicationsList.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr uint32_t kOption = 0x0800;
constexpr uint32_t kKeyA = 0;
constexpr uint32_t kKeyB = 11;

QString Describe(const QVariant& action)
{
    const QVariantMap map = PlistDictionary(action).value_or(QVariantMap());
    const QString type = map.value(QStringLiteral("MacroActionType")).toString();
    if (type == QLatin1String("Pause"))
        return QStringLiteral("Pause ") + map.value(QStringLiteral("Time")).toString();
    if (type == QLatin1String("SimulateKeystroke"))
        return QStringLiteral("Key %1").arg(map.value(QStringLiteral("KeyCode")).toLongLong());
    if (type == QLatin1String("MouseMoveAndClick"))
    {
        const QString relative = map.value(QStringLiteral("Relative")).toString();
        return QStringLiteral("Click %1").arg(map.value(QStringLiteral("ClickCount")).toLongLong()) +
               (relative == QLatin1String("Window") ? QStringLiteral(" in window") : QString());
    }
    if (type == QLatin1String("SelectMenuItem"))
        return QStringLiteral("Menu ") + map.value(QStringLiteral("Menu")).toStringList().join(u'>');
    if (type == QLatin1String("ManipulateWindow"))
        return QStringLiteral("Window %1 %2,%3")
            .arg(map.value(QStringLiteral("Action")).toString(), map.value(QStringLiteral("HorizontalExpression")).toString(),
                 map.value(QStringLiteral("VerticalExpression")).toString());
    if (type == QLatin1String("Semaphore"))
        return QStringLiteral("Semaphore ") + map.value(QStringLiteral("SemaphoreName")).toString();
    if (type == QLatin1String("InsertText"))
        return QStringLiteral("Type ") + map.value(QStringLiteral("Text")).toString();
    return type;
}

class RecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus() || !TestSupport::RequiresPrivateBus());
        mStream = std::make_shared<Platform::ScriptedInputStream>();
        Platform::GlobalInputStream::Install(mStream);
        mClock.Advance(10);
        QFile::remove(StorePath());
        QMRecordedActionLists::ResetForTesting();
        QVERecordingObserver::Start();
        QMRecorderDomain::Start();
        mObserver = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_RecordedAction"), [this](const std::optional<QVariantMap>& info)
            { mRecorded.append(Describe(info ? info->value(QStringLiteral("Action")) : QVariant())); });
    }
    void TearDown() override
    {
        mObserver.reset();
        QMRecorderDomain::Stop();
        QVERecordingObserver::Stop();
        ASSERT_TRUE(TestSupport::DrainBus());
        Platform::GlobalInputStream::Install(nullptr);
        QFile::remove(StorePath());
        QMRecordedActionLists::ResetForTesting();
    }

    static QString StorePath() { return QVPreferences::FilePath(QStringLiteral("Quick Macros.plist")); }

    static void Post(const QString& name, std::optional<QVariantMap> info = std::nullopt)
    {
        XNotificationCenter::PostNotification(name, info, true);
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    static void StartRecording(bool countDown)
    {
        Post(QStringLiteral("QV_StartRecording"), QVariantMap{{QStringLiteral("CountDown"), countDown}});
    }
    // A drain for what was posted and one for what the receivers posted in answer.
    static void Settle()
    {
        ASSERT_TRUE(TestSupport::DrainBus());
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    void Key(uint32_t keyCode)
    {
        mStream->KeyDown(keyCode);
        mStream->KeyUp(keyCode);
        Settle();
    }
    void Click(double x = 300, double y = 200)
    {
        mStream->MouseDown(1, x, y);
        mStream->MouseUp(1, x, y);
        Settle();
    }
    static QStringList Stored(const QString& uid)
    {
        QStringList described;
        const auto file = PlistReadFile(StorePath());
        if (!file)
            return {QStringLiteral("(no file)")};
        const auto lists = PlistDictionary(*file).value_or(QVariantMap());
        if (!lists.contains(uid))
            return {QStringLiteral("(none)")};
        for (const QVariant& action : PlistArray(lists.value(uid)).value_or(QVariantList()))
            described.append(Describe(action));
        return described;
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::ScriptedInputStream> mStream;
    std::shared_ptr<BlockNotificationObserver> mObserver;
    QStringList mRecorded;
};

TEST_F(RecordingTest, NestedRequestsShareOneRecording)
{
    StartRecording(false);
    StartRecording(false);
    EXPECT_TRUE(QVERecording::IsRecording());
    Post(QStringLiteral("QV_StopRecording"));
    EXPECT_TRUE(QVERecording::IsRecording());
    Key(kKeyA);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Key 0")});
    Post(QStringLiteral("QV_StopRecording"));
    EXPECT_FALSE(QVERecording::IsRecording());
    // A stop without a start is ignored rather than counted below zero.
    Post(QStringLiteral("QV_StopRecording"));
    StartRecording(false);
    EXPECT_TRUE(QVERecording::IsRecording());
    mRecorded.clear();
    Key(kKeyB);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Key 11")});
}

TEST_F(RecordingTest, CountDownHoldsBackInputUntilItEnds)
{
    StartRecording(true);
    QVERecordingWindowController* window = QVERecording::WindowController();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->CountDown(), 4);
    Key(kKeyA);
    Click();
    mClock.Advance(3.0);
    EXPECT_EQ(window->CountDown(), 1);
    Key(kKeyA);
    EXPECT_TRUE(mRecorded.isEmpty());
    mClock.Advance(1.0);
    EXPECT_FALSE(window->IsCountingDown());
    EXPECT_FALSE(window->isPaused());
    Key(kKeyB);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Key 11")});
}

TEST_F(RecordingTest, StopDuringCountDownStartsRecordingAtOnce)
{
    StartRecording(true);
    QVERecordingWindowController* window = QVERecording::WindowController();
    ASSERT_TRUE(window);
    window->stopStartRecording();
    EXPECT_TRUE(QVERecording::IsRecording());
    EXPECT_FALSE(window->IsCountingDown());
    Key(kKeyA);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Key 0")});
    // Once recording, the stop button ends it for everyone.
    window->stopStartRecording();
    Settle();
}

TEST_F(RecordingTest, RealTimePausesLeaveOutTimeSpentPaused)
{
    StartRecording(false);
    QVERecordingWindowController* window = QVERecording::WindowController();
    ASSERT_TRUE(window);
    window->addPauseToRecording(0);
    Settle();
    window->addPauseToRecording(kOption);
    EXPECT_TRUE(window->isRealTime());
    mClock.Advance(1.5);
    Key(kKeyA);
    mClock.Advance(0.5);
    window->pauseRecording(true);
    mClock.Advance(2.0);
    Key(kKeyB); // paused: dropped
    window->pauseRecording(false);
    mClock.Advance(0.25);
    Key(kKeyB);
    // Leaving real time: no pauses any more.
    window->addPauseToRecording(kOption);
    EXPECT_FALSE(window->isRealTime());
    mClock.Advance(1.0);
    Key(kKeyA);
    EXPECT_EQ(mRecorded, (QStringList{QStringLiteral("Pause 0.250"), QStringLiteral("Pause 1.500"),
                                      QStringLiteral("Key 0"), QStringLiteral("Pause 0.750"), QStringLiteral("Key 11"),
                                      QStringLiteral("Key 0")}));
}

TEST_F(RecordingTest, ClickCountsRiseForQuickPressesAndStopAtThree)
{
    StartRecording(false);
    struct Case
    {
        double advance;
        double x;
        QString expected;
    };
    const Case cases[] = {
        {0.0, 300, QStringLiteral("Click 1")},
        {0.1, 301, QStringLiteral("Click 2")},
        {0.1, 303, QStringLiteral("Click 3")},
        {0.1, 303, QStringLiteral("Click 3")},
        {0.1, 303, QStringLiteral("Click 3")},
        {0.1, 310, QStringLiteral("Click 1")}, // moved beyond 4 points
        {1.0, 310, QStringLiteral("Click 1")}, // too slow
    };
    for (const Case& c : cases)
    {
        mClock.Advance(c.advance);
        mRecorded.clear();
        Click(c.x, 200);
        EXPECT_EQ(mRecorded, QStringList{c.expected}) << c.advance << " " << c.x;
    }
    mRecorded.clear();
    // A release whose press was never seen is recorded once, unless a good click just was.
    mStream->MouseUp(1, 50, 50);
    Settle();
    EXPECT_TRUE(mRecorded.isEmpty());
    mClock.Advance(0.3);
    mStream->MouseUp(1, 50, 50);
    Settle();
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Click 1")});
}

TEST_F(RecordingTest, PressesOnTheRecordingWindowItselfAreNotRecorded)
{
    // A recording window on screen at 1000,0 320x70 (top-down).
    class WindowOnScreen final : public QVERecordingWindowController
    {
    public:
        bool CoversScreenPoint(const QPointF& point) const override
        {
            return QRectF(1000, 0, 320, 70).contains(point);
        }
    };
    QVERecording::SetWindowFactory([] { return std::make_unique<WindowOnScreen>(); });
    StartRecording(false);
    const auto wheel = [&](double x, double y)
    {
        Platform::GlobalInputEvent event;
        event.kind = Platform::GlobalInputEvent::Kind::ScrollWheel;
        event.x = x;
        event.y = y;
        event.wheelAxis = 1;
        event.wheelDelta = 2;
        mStream->Post(event);
        Settle();
    };
    const struct
    {
        const char* name;
        QPointF down, up;
        QStringList recorded;
    } cases[] = {
        {"on its button", {1100, 30}, {1100, 30}, {}},
        {"on it, released elsewhere", {1100, 30}, {600, 300}, {}},
        {"elsewhere, released on it", {600, 300}, {1100, 30}, {QStringLiteral("Click 1")}},
        {"beside it", {990, 30}, {990, 30}, {QStringLiteral("Click 1")}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mClock.Advance(1.0);
        mRecorded.clear();
        mStream->MouseDown(1, c.down.x(), c.down.y());
        mStream->MouseUp(1, c.up.x(), c.up.y());
        Settle();
        EXPECT_EQ(mRecorded, c.recorded);
    }
    mRecorded.clear();
    wheel(1100, 30);
    wheel(600, 300);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("ScrollWheelEvent")});
    QVERecording::SetWindowFactory(nullptr);
}

TEST_F(RecordingTest, SwitchingAndQuittingApplicationsButNotBackgroundOnes)
{
    StartRecording(false);
    const auto app = [](qint64 pid, bool background)
    {
        Platform::DesktopApplication d;
        d.processIdentifier = pid;
        d.name = QStringLiteral("App%1").arg(pid);
        d.path = QStringLiteral("/usr/bin/app%1").arg(pid);
        d.background = background;
        return QVRRunningApplication(d);
    };
    HandleFrontAppChangedReceiver::NotifyFrontAppChanged(app(101, false), app(100, false));
    HandleAppLaunchQuitReceiver::NotifyAppLaunched(app(102, false));
    HandleAppLaunchQuitReceiver::NotifyAppQuit(app(103, true));
    HandleAppLaunchQuitReceiver::NotifyAppQuit(app(100, false));
    Settle();
    EXPECT_EQ(mRecorded, (QStringList{QStringLiteral("ActivateApplication"), QStringLiteral("QuitSpecificApp")}));
}

// The front application's window on the simulated desktop, read as other applications' elements.
class RecordingOnDesktopTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        // The private bus before the running-applications list connects to the session bus:
        // the outer one is shared with the other test programs running at the same time.
        ASSERT_TRUE(TestSupport::PrivateBus() || !TestSupport::RequiresPrivateBus());
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        mElements = std::make_shared<Platform::SimulatedAccessibility>();
        Platform::Accessibility::Install(mElements);
        mPid = mDesktop->LaunchInFront(
            Platform::DesktopApplication{0, "org.example.editor", "/usr/bin/editor", "Editor"});
        PlaceWindow(QRectF(100, 100, 400, 300));
        XRunningApplicationsList::Start();
        RecordingTest::SetUp();
    }
    void TearDown() override
    {
        RecordingTest::TearDown();
        XRunningApplicationsList::Stop();
        Platform::Accessibility::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
    }
    void PlaceWindow(const QRectF& frame)
    {
        Platform::DesktopWindow window;
        window.windowNumber = 7;
        window.processIdentifier = mPid;
        window.title = QStringLiteral("Untitled");
        window.subrole = QStringLiteral("AXStandardWindow");
        window.frame = frame;
        window.focused = window.main = true;
        mDesktop->SetWindows({window});
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::shared_ptr<Platform::SimulatedAccessibility> mElements;
    qint64 mPid = 0;
};

TEST_F(RecordingOnDesktopTest, KeysTypedIntoAPasswordFieldAreNotRecorded)
{
    const auto application = mElements->AddApplication(mPid, {});
    const auto field = mElements->AddElement(
        application, {{QStringLiteral("AXRole"), QStringLiteral("AXTextField")},
                      {QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField")}});
    mElements->SetAttribute(application, QStringLiteral("AXFocusedUIElement"), QVariant::fromValue(field));
    StartRecording(false);
    Key(kKeyA);
    Click();
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Click 1")});
    // Out of the field, keys are recorded again.
    mElements->SetAttribute(application, QStringLiteral("AXFocusedUIElement"), QVariant());
    mRecorded.clear();
    Key(kKeyB);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Key 11")});
}

TEST_F(RecordingOnDesktopTest, ChosenMenuItemIsRecordedByItsPath)
{
    const QString role = QStringLiteral("AXRole");
    const QString title = QStringLiteral("AXTitle");
    const auto application = mElements->AddApplication(mPid, {{title, QStringLiteral("Editor")}});
    const auto bar = mElements->AddElement(application, {{role, QStringLiteral("AXMenuBar")}});
    const auto file = mElements->AddElement(bar, {{role, QStringLiteral("AXMenuBarItem")}, {title, QStringLiteral("File")}});
    const auto menu = mElements->AddElement(file, {{role, QStringLiteral("AXMenu")}});
    const auto save = mElements->AddElement(menu, {{role, QStringLiteral("AXMenuItem")}, {title, QStringLiteral("Save")}});
    StartRecording(false);
    mElements->PostNotification(save, QStringLiteral("AXMenuItemSelected"));
    mElements->PostNotification(application, QStringLiteral("AXApplicationHidden"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mRecorded.isEmpty(); }, 5));
    Settle();
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Menu File>Save")});
}

TEST_F(RecordingOnDesktopTest, WindowMovesAreSampledAndClicksFollowTheWindow)
{
    StartRecording(false);
    mClock.Advance(0.2);
    Settle();
    EXPECT_TRUE(mRecorded.isEmpty()) << mRecorded.join(u'|').toStdString();
    // A title-bar drag: one move per sample while the window moves, none once it rests.
    PlaceWindow(QRectF(120, 100, 400, 300));
    mClock.Advance(0.2);
    PlaceWindow(QRectF(150.4, 110, 400, 300));
    mClock.Advance(0.2);
    mClock.Advance(0.2);
    PlaceWindow(QRectF(150, 110, 500, 300));
    mClock.Advance(0.2);
    Settle();
    EXPECT_EQ(mRecorded, (QStringList{QStringLiteral("Window MoveWindowTo 120,100"),
                                      QStringLiteral("Window MoveWindowTo 150,110"),
                                      QStringLiteral("Window ResizeWindowTo 500,300")}));
    mRecorded.clear();
    mClock.Advance(0.2);
    mClock.Advance(0.2);
    Click(300, 200);
    EXPECT_EQ(mRecorded, QStringList{QStringLiteral("Click 1 in window")});
    mRecorded.clear();
    // The window moves between the press and the release: the click keeps screen coordinates.
    mClock.Advance(1.0);
    mStream->MouseDown(1, 300, 200);
    PlaceWindow(QRectF(160, 110, 500, 300));
    mStream->MouseUp(1, 300, 200);
    Settle();
    EXPECT_EQ(mRecorded.value(0), QStringLiteral("Click 1"));
}

TEST_F(RecordingTest, QuickMacroWithNoInputStoresOnlyItsSemaphore)
{
    QMRecorderDomain::ToggleRecorder(QStringLiteral("Q1"));
    Settle();
    EXPECT_TRUE(QVERecording::IsRecording());
    QMRecorderDomain::ToggleRecorder(QStringLiteral("Q1"));
    Settle();
    EXPECT_FALSE(QVERecording::IsRecording());
    EXPECT_EQ(Stored(QStringLiteral("Q1")), QStringList{QStringLiteral("Semaphore Quick Record Q1")});
}

TEST_F(RecordingTest, QuickMacroMergesWhatItRecordsAndStopAllSavesEveryRecorder)
{
    QMRecorderDomain::ToggleRecorder(QStringLiteral("Q1"));
    Settle();
    // A double-click arrives as a single click and then a double one, which merge.
    Click();
    Click();
    QMRecorderDomain::ToggleRecorder(QStringLiteral("Q2"));
    Settle();
    Key(kKeyB);
    Post(QStringLiteral("QV_StopAllRecording"));
    Settle();
    EXPECT_FALSE(QVERecording::IsRecording());
    EXPECT_FALSE(QMRecorderDomain::IsRecording(QStringLiteral("Q1")));
    EXPECT_EQ(Stored(QStringLiteral("Q1")),
              (QStringList{QStringLiteral("Semaphore Quick Record Q1"), QStringLiteral("Click 2"),
                           QStringLiteral("Key 11")}));
    EXPECT_EQ(Stored(QStringLiteral("Q2")),
              (QStringList{QStringLiteral("Semaphore Quick Record Q2"), QStringLiteral("Key 11")}));
    // What the store gives back is what was stored.
    HActionList list;
    QMRecordedActionLists::GetActions(QStringLiteral("Q1"), list);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(RecordingTest, CorruptStoreIsReplacedByWhatIsRecordedSince)
{
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><plist><dict><key>OLD</key><arr");
    }
    QMRecordedActionLists::ResetForTesting();
    HActionList list;
    QMRecordedActionLists::GetActions(QStringLiteral("OLD"), list);
    EXPECT_TRUE(list.IsEmpty());
    QMRecorderDomain::ToggleRecorder(QStringLiteral("NEW"));
    Settle();
    QMRecorderDomain::ToggleRecorder(QStringLiteral("NEW"));
    Settle();
    const auto file = PlistReadFile(StorePath());
    ASSERT_TRUE(file);
    EXPECT_EQ(PlistDictionary(*file).value_or(QVariantMap()).keys(), QStringList{QStringLiteral("NEW")});
    QFile raw(StorePath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("<?xml"));
}

} // namespace
