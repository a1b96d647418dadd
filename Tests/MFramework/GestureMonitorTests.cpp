// The gesture monitor fed through the scripted input stream with the test clock: directions of
// two points, segments completed by a pause or a reversal, the zaps of clicks, keys, scrolling
// and modifier changes, the editor's monitoring, and when the pointer is watched at all.
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "MFramework/GestureDisplay.h"
#include "MFramework/GestureMonitor.h"
#include "Platform/GlobalInputStream.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kCapsLock = 0x400;

const QString kRight = QStringLiteral("→");
const QString kDown = QStringLiteral("↓");

TEST(GestureMonitor, DirectionOfTwoPoints)
{
    GestureMonitor::ResetForTesting();
    struct Case
    {
        QPointF from, to;
        DirectionPair expected;
    };
    const Case cases[] = {
        {{0, 0}, {200, -1}, {3, 2}},     // right
        {{200, 0}, {-200, -1}, {7, 8}},  // left
        {{0, 0}, {100, -100}, {2, 1}},   // up-right
        {{100, 0}, {0, 100}, {6, 5}},    // down-left
        {{0, 0}, {1, 200}, {5, 4}},      // down
        {{0, 0}, {1, -200}, {1, 2}},     // up
        {{0, 0}, {-100, 100}, {6, 5}},   // down-left
        {{0, 0}, {-100, -100}, {8, 7}},  // up-left
        {{0, 0}, {-50, -200}, {1, 8}},   // steep up, leaning left
        {{0, 0}, {35.9, 0}, {0, 0}},     // within 0.9 × the wobble distance
        {{10, 10}, {10, 46.1}, {5, 4}},  // just beyond it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("(%1,%2) → (%3,%4)")
                         .arg(c.from.x())
                         .arg(c.from.y())
                         .arg(c.to.x())
                         .arg(c.to.y())
                         .toStdString());
        const DirectionPair pair = GestureMonitor::DirectionPair(c.from, c.to);
        EXPECT_EQ(pair.direction, c.expected.direction);
        EXPECT_EQ(pair.secondary, c.expected.secondary);
    }
}

TEST(GestureMonitor, ReverseAndLength)
{
    EXPECT_EQ(GestureMonitor::Reverse(QStringLiteral("→↓")), QStringLiteral("↑←"));
    EXPECT_EQ(GestureMonitor::Reverse(QStringLiteral("↗︎↘︎")), QStringLiteral("↖︎↙︎"));
    EXPECT_EQ(GestureMonitor::Reverse(QStringLiteral(".→x")), QStringLiteral("?←."));
    EXPECT_EQ(GestureMonitor::Reverse(QString()), QString());
    EXPECT_EQ(GestureMonitor::GestureLength(QStringLiteral("↗︎↘︎")), 2);
    EXPECT_EQ(GestureMonitor::GestureLength(QStringLiteral("↑.←")), 3);
    EXPECT_EQ(GestureMonitor::GestureLength(QString()), 0);
}

// Records what the display is told, as the engine's window would show it.
class RecordingDisplay final : public GestureDisplayController, public GestureDisplayView
{
public:
    explicit RecordingDisplay(QStringList* log) : mLog(log) {}
    void setFrameForPoint(const QPointF&) override {}
    GestureDisplayView* gestureDisplayView() override { return this; }
    void close() override { mLog->append(QStringLiteral("close")); }
    void setWaiting() override {}
    void setGotStart(const QPointF&) override {}
    void setGotStart(const QPointF&, const QString&, const QPointF&) override {}
    void noteStart(const QPointF& start, const QString& direction, const QPointF& to, const QString& sequence) override
    {
        mLog->append(QStringLiteral("note %1 (%2,%3)-(%4,%5) %6")
                         .arg(direction)
                         .arg(start.x())
                         .arg(start.y())
                         .arg(to.x())
                         .arg(to.y())
                         .arg(sequence));
    }
    void zap(const QString& reason) override { mLog->append(QStringLiteral("zap ") + reason); }

private:
    QStringList* mLog;
};

class GestureMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mStream = std::make_shared<Platform::ScriptedInputStream>();
        Platform::GlobalInputStream::Install(mStream);
        GestureMonitor::ResetForTesting();
        GestureMonitor::SetTriggerHook(
            [this](uint32_t modifiers, int32_t button, const QString& sequence)
            {
                mReports.append(QStringLiteral("%1 %2 %3").arg(sequence).arg(modifiers, 0, 16).arg(button));
                return false;
            });
        mClock.Advance(10);
    }
    void TearDown() override
    {
        GestureMonitor::ResetForTesting();
        GestureMonitor::SetTriggerHook(nullptr);
        GestureDisplayController::SetMakerHook(nullptr);
        Platform::GlobalInputStream::Install(nullptr);
    }

    // Moves in steps of 30 points from `from` to `to` (inclusive), as a hand moves.
    void Stroke(QPointF from, QPointF to, uint32_t modifiers = 0, uint32_t button = 0)
    {
        const QPointF delta = to - from;
        const int steps = std::max(1, int(std::ceil(std::hypot(delta.x(), delta.y()) / 30)));
        for (int i = 0; i <= steps; ++i)
        {
            const QPointF point = from + delta * (double(i) / steps);
            if (button)
                ASSERT_TRUE(mStream->MouseDragged(button, point.x(), point.y(), modifiers));
            else
                ASSERT_TRUE(mStream->MouseMoved(point.x(), point.y(), modifiers));
        }
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::ScriptedInputStream> mStream;
    QStringList mReports;
};

TEST_F(GestureMonitorTest, PausesCompleteSegmentsAndRestingEndsTheGesture)
{
    GestureMonitor::StartListenening();
    Stroke({100, 100}, {220, 100});
    mClock.Advance(0.05);
    EXPECT_TRUE(mReports.isEmpty()) << "the hold time has not passed";
    mClock.Advance(0.06);
    EXPECT_EQ(mReports, QStringList{QStringLiteral("→ 0 0")});
    Stroke({220, 100}, {220, 220});
    mClock.Advance(0.11);
    EXPECT_EQ(mReports, (QStringList{QStringLiteral("→ 0 0"), QStringLiteral("→↓ 0 0")}));
    EXPECT_EQ(GestureMonitor::CurrentSequence(), kRight + kDown);

    // One zap time after the last movement, not after the last note.
    mClock.Advance(0.85);
    EXPECT_EQ(GestureMonitor::CurrentSequence(), kRight + kDown);
    mClock.Advance(0.05);
    EXPECT_EQ(GestureMonitor::CurrentSequence(), QString());
    EXPECT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kWaiting);
    EXPECT_EQ(mReports.size(), 2);
}

TEST_F(GestureMonitorTest, AShortSegmentIsNotNotedAndATurnWithoutAPauseZaps)
{
    GestureMonitor::StartListenening();
    Stroke({100, 100}, {160, 100});
    mClock.Advance(0.2);
    EXPECT_TRUE(mReports.isEmpty()) << "60 points are below the minimum distance";

    // Right, then straight on down with no pause: the turn abandons the gesture, and what follows
    // starts again from the corner.
    Stroke({160, 100}, {300, 100});
    Stroke({300, 130}, {300, 300});
    mClock.Advance(0.11);
    EXPECT_EQ(mReports, QStringList{QStringLiteral("↓ 0 0")});
}

TEST_F(GestureMonitorTest, AReversalNotesTheStrokeAtOnce)
{
    GestureMonitor::StartListenening();
    Stroke({100, 100}, {250, 100});
    ASSERT_TRUE(mStream->MouseMoved(200, 100));
    EXPECT_EQ(mReports, QStringList{QStringLiteral("→ 0 0")}) << "no pause was needed";
    Stroke({200, 100}, {50, 100});
    mClock.Advance(0.11);
    EXPECT_EQ(mReports, (QStringList{QStringLiteral("→ 0 0"), QStringLiteral("→← 0 0")}));
}

TEST_F(GestureMonitorTest, ADragWithAnotherButtonReportsTheButton)
{
    GestureMonitor::StartListenening();
    // Its press is not a zap; the drag's first movement changes the button and starts at once.
    ASSERT_TRUE(mStream->MouseDown(3, 100, 100));
    Stroke({100, 100}, {100, 250}, 0, 3);
    mClock.Advance(0.11);
    EXPECT_EQ(mReports, QStringList{QStringLiteral("↓ 0 3")});
    ASSERT_TRUE(mStream->MouseUp(3, 100, 250));
    Stroke({100, 250}, {250, 250});
    mClock.Advance(0.11);
    EXPECT_EQ(mReports, (QStringList{QStringLiteral("↓ 0 3"), QStringLiteral("→ 0 0")}))
        << "going back to no button starts a new gesture";
}

TEST_F(GestureMonitorTest, AModifierChangeRestartsAtOnceWhereOtherZapsWait)
{
    GestureMonitor::StartListenening();
    Stroke({100, 100}, {250, 100});
    mClock.Advance(0.11);
    ASSERT_EQ(mReports, QStringList{QStringLiteral("→ 0 0")});

    // Caps Lock is no gesture modifier; Command is.
    ASSERT_TRUE(mStream->ModifiersChanged(kCommand | kCapsLock));
    EXPECT_EQ(GestureMonitor::CurrentSequence(), QString());
    Stroke({250, 100}, {250, 250}, kCommand | kCapsLock);
    mClock.Advance(0.11);
    EXPECT_EQ(mReports, (QStringList{QStringLiteral("→ 0 0"), QStringLiteral("↓ 100 0")}));

    // A scroll zaps too, but the pointer must then rest for the wait time before a new gesture.
    ASSERT_TRUE(mStream->ScrollWheel(1, -1));
    Stroke({250, 250}, {400, 250}, kCommand);
    mClock.Advance(0.11);
    EXPECT_EQ(mReports.size(), 2) << "moved on without resting";
    EXPECT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kWaiting);
    mClock.Advance(0.3);
    Stroke({400, 250}, {400, 100}, kCommand);
    mClock.Advance(0.11);
    EXPECT_EQ(mReports.last(), QStringLiteral("↑ 100 0"));
}

TEST_F(GestureMonitorTest, EditorMonitoringReportsAndAClickOrDragEndsIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QStringList display;
    GestureDisplayController::SetMakerHook([&display] { return std::make_unique<RecordingDisplay>(&display); });
    QList<QVariantMap> reports;
    int abandoned = 0;
    auto reportObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GestureMonitor"),
        [&reports](const std::optional<QVariantMap>& info) { reports.append(info.value_or(QVariantMap())); });
    auto abandonObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GestureAbandonMonitoring"), [&abandoned] { ++abandoned; });
    GestureMonitor::Start();
    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureStartMonitoring"));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_TRUE(GestureMonitor::IsMonitoring());
    ASSERT_TRUE(GestureMonitor::HasTap());

    Stroke({100, 100}, {100, 250}, kCommand);
    mClock.Advance(0.11);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !reports.isEmpty(); }));
    EXPECT_TRUE(PlistEqual(reports.front(), QVariantMap{{QStringLiteral("Sequence"), kDown},
                                                        {QStringLiteral("Modifiers"), qint64(kCommand)},
                                                        {QStringLiteral("Button"), qint64(0)}}));
    EXPECT_TRUE(mReports.isEmpty()) << "the triggers are not asked while the editor monitors";
    EXPECT_TRUE(display.contains(QStringLiteral("note ↓ (100,100)-(100,250) ↓"))) << display.join('|').toStdString();

    // Moving with the left button held is a drag of the left button: the gesture is abandoned
    // and so is monitoring.
    ASSERT_TRUE(mStream->MouseDragged(1, 100, 260, kCommand));
    EXPECT_EQ(GestureMonitor::CurrentSequence(), QString());
    EXPECT_FALSE(GestureMonitor::IsMonitoring());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return abandoned == 1; }));
    EXPECT_TRUE(display.contains(QStringLiteral("zap Got mouse click or drag event")));
    EXPECT_EQ(display.last(), QStringLiteral("close"));

    // Nothing listens now: the pointer is let go a second later.
    EXPECT_TRUE(GestureMonitor::HasTap());
    mClock.Advance(1.0);
    EXPECT_FALSE(GestureMonitor::HasTap());
    EXPECT_FALSE(Platform::GlobalInputStream::WantsPointer());
    EXPECT_EQ(abandoned, 1);
}

TEST_F(GestureMonitorTest, KeysAndClicksAbandonTheGesture)
{
    struct Case
    {
        const char* name;
        std::function<bool(Platform::ScriptedInputStream&)> event;
        const char* reason;
    };
    const Case cases[] = {
        {"left down", [](auto& s) { return s.MouseDown(1, 0, 0); }, "Got mouse click or drag event"},
        {"left up", [](auto& s) { return s.MouseUp(1, 0, 0); }, "Got mouse click or drag event"},
        {"right up", [](auto& s) { return s.MouseUp(2, 0, 0); }, "Got mouse click or drag event"},
        {"right drag", [](auto& s) { return s.MouseDragged(2, 250, 110); }, "Got mouse click or drag event"},
        {"key down", [](auto& s) { return s.KeyDown(0); }, "Got key event"},
        {"key up", [](auto& s) { return s.KeyUp(0); }, "Got key event"},
        {"scroll", [](auto& s) { return s.ScrollWheel(0, 1); }, "Got scroll wheel event"},
    };
    const ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("GestureMonitor")}});
    GestureMonitor::StartListenening();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GestureMonitor::Zap(QStringLiteral("test"));
        mClock.Advance(1);
        Stroke({100, 100}, {250, 100});
        ASSERT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kGotDirection);
        const QString line = QStringLiteral("Zap Gesture Sequence because ") + QLatin1String(c.reason);
        const qsizetype before = TestSupport::LogLines().filter(line).size();
        ASSERT_TRUE(c.event(*mStream));
        EXPECT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kWaiting);
        EXPECT_EQ(TestSupport::LogLines().filter(line).size(), before + 1);
        mClock.Advance(0.11);
    }
    EXPECT_TRUE(mReports.isEmpty());
}

TEST_F(GestureMonitorTest, ThePointerIsWatchedOnlyWhileNeeded)
{
    EXPECT_FALSE(mStream->MouseMoved(1, 1)) << "nobody listens yet";
    GestureMonitor::StartListenening();
    EXPECT_TRUE(Platform::GlobalInputStream::WantsPointer());
    GestureMonitor::StopListening();
    GestureMonitor::StartListenening();
    mClock.Advance(1.5);
    EXPECT_TRUE(GestureMonitor::HasTap()) << "listening again keeps the pointer";
    GestureMonitor::Stop();
    EXPECT_FALSE(GestureMonitor::HasTap()) << "Stop lets go at once";
    EXPECT_FALSE(Platform::GlobalInputStream::IsWatching());

    // A stream that cannot see the pointer says so, once.
    Platform::GlobalInputStream::Install(nullptr);
    const ScopedLogPreferences logging({});
    GestureMonitor::StartListenening();
    GestureMonitor::Stop();
    GestureMonitor::StartListenening();
    GestureMonitor::Stop();
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("Mouse gestures are not available on this system")).size(),
              1);
}

} // namespace
