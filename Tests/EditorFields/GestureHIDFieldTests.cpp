// The gesture and device-key fields against the engine's messages, posted here as the engine
// posts them (without a session bus they come back to this process only).
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "EditorFields/Recording/GestureView.h"
#include "EditorFields/Recording/HIDView.h"
#include "FieldsTestSupport.h"
#include "MFramework/GestureMonitor.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"

using FieldsTest::testClock;

namespace
{
// Shows each gesture as a trigger pane does, and remembers what it was told.
class GestureOwner final : public GestureViewDelegate
{
public:
    struct Call
    {
        std::optional<QString> gesture;
        uint32_t modifiers;
        int32_t button;
    };
    std::vector<Call> calls;
    void gestureViewGotGesture(GestureView* view, const std::optional<QString>& gesture, uint32_t modifiers,
                               int32_t button) override
    {
        calls.push_back({gesture, modifiers, button});
        if (gesture)
            view->setGesture(*gesture, false);
    }
};

// How often a message was posted.
class PostCounter
{
public:
    explicit PostCounter(const QString& name)
        : mObserver(BlockNotificationObserver::blockNotificationObserver(name, [this] { ++count; }))
    {
    }
    int count = 0;

private:
    std::shared_ptr<BlockNotificationObserver> mObserver;
};

void PostStroke(const QString& sequence)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureMonitor"),
                                          QVariantMap{{QStringLiteral("Sequence"), sequence},
                                                      {QStringLiteral("Modifiers"), qint64(0x100)},
                                                      {QStringLiteral("Button"), qint64(2)}});
}

class RecordingFieldTest : public FieldsTest::FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        KeySelectionView::SetEngineIsRunningHook([this] { return engineRunning; });
        gesture = new GestureView(QRectF(20, 100, 200, 24));
        gesture->setDelegate(&owner);
        window->contentView()->addSubview(gesture);
        hid = new HIDView(QRectF(20, 60, 200, 24));
        hid->setTarget(&recorder);
        hid->setAction("changed:");
        window->contentView()->addSubview(hid);
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
        window->makeFirstResponder(nullptr);
        TestSupport::RunPendingEvents();
    }
    void TearDown() override
    {
        window->makeFirstResponder(nullptr);
        FieldsTest::SettleCoalescedWork(10);
        KeySelectionView::SetEngineIsRunningHook({});
        FieldsFixture::TearDown();
    }
    ::testing::AssertionResult Focus(KeySelectionView* view)
    {
        window->makeFirstResponder(view);
        if (TestSupport::RunMainLoopUntil([&] { return view->lastColorSet() == KeySelectionView::ColorSet::FirstKey; }, 5))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field was not drawn focused";
    }
    // Moves the clock past `seconds` and lets what fell due run.
    void Pass(double seconds)
    {
        testClock().Advance(seconds);
        TestSupport::RunPendingEvents();
    }

    bool engineRunning = true;
    GestureOwner owner;
    GestureView* gesture = nullptr;
    HIDView* hid = nullptr;
};

TEST_F(RecordingFieldTest, GestureEndsFiveSecondsAfterTheLastStroke)
{
    PostCounter start(QStringLiteral("QV_GestureStartMonitoring"));
    PostCounter stop(QStringLiteral("QV_GestureStopMonitoring"));
    ASSERT_TRUE(Focus(gesture));
    EXPECT_TRUE(gesture->isWatching());
    EXPECT_TRUE(GestureMonitor::EditorIsMonitoring());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return start.count == 1; }, 5));
    for (const QString& sequence : {QStringLiteral("→"), QStringLiteral("→↓")})
    {
        PostStroke(sequence);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return gesture->gesture() == sequence; }, 5));
        EXPECT_EQ(gesture->finishState(), GestureView::kFinishing);
        Pass(2);
        EXPECT_EQ(window->firstResponder(), gesture);
    }
    Pass(2.9);
    EXPECT_EQ(window->firstResponder(), gesture);
    testClock().Advance(0.2);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->firstResponder() != gesture; }, 5));
    EXPECT_FALSE(gesture->isWatching());
    EXPECT_FALSE(GestureMonitor::EditorIsMonitoring());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return stop.count == 1; }, 5));
    EXPECT_EQ(start.count, 1);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[1].modifiers, 0x100u);
    EXPECT_EQ(owner.calls[1].button, 2);
}

TEST_F(RecordingFieldTest, AKeyEndsAGestureAndClearingTellsTheOwner)
{
    ASSERT_TRUE(Focus(gesture));
    PostStroke(QStringLiteral("↑"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return gesture->gesture() == QStringLiteral("↑"); }, 5));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(gesture, &press);
    EXPECT_NE(window->firstResponder(), gesture);
    EXPECT_EQ(gesture->gesture(), QStringLiteral("↑"));
    EXPECT_EQ(gesture->finishState(), GestureView::kIdle);

    ASSERT_TRUE(Focus(gesture));
    gesture->clearPressed();
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_FALSE(owner.calls[1].gesture.has_value());
    EXPECT_EQ(owner.calls[1].modifiers, 0u);
    EXPECT_EQ(owner.calls[1].button, 0);
    EXPECT_TRUE(gesture->getDrawString().italic);
}

TEST_F(RecordingFieldTest, AnAbandonedGestureEndsTheRecording)
{
    ASSERT_TRUE(Focus(gesture));
    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureAbandonMonitoring"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->firstResponder() != gesture; }, 5));
    EXPECT_FALSE(GestureMonitor::EditorIsMonitoring());
}

TEST_F(RecordingFieldTest, WithoutTheEngineBothFieldsGiveTheFocusUp)
{
    engineRunning = false;
    for (KeySelectionView* view : std::initializer_list<KeySelectionView*>{gesture, hid})
    {
        SCOPED_TRACE(view->metaObject()->className());
        ASSERT_TRUE(Focus(view));
        Pass(0.06);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->firstResponder() != view; }, 5));
    }
}

TEST_F(RecordingFieldTest, DeviceFieldAsksOncePerFocus)
{
    PostCounter watch(QStringLiteral("QV_WatchForHIDTriggers"));
    PostCounter stop(QStringLiteral("QV_StopWatchingForHIDTriggers"));
    ASSERT_TRUE(Focus(hid));
    for (int i = 0; i < 3; ++i)
        hid->repaint();
    window->makeFirstResponder(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return watch.count >= 1 && stop.count >= 1; }, 5));
    TestSupport::RunPendingEvents();
    EXPECT_EQ(watch.count, 1);
    EXPECT_EQ(stop.count, 1);
}

TEST_F(RecordingFieldTest, DeviceFieldTakesOneElementAndRetriesAfterSeveral)
{
    ASSERT_TRUE(Focus(hid));
    XNotificationCenter::PostNotification(QStringLiteral("QV_GotHIDTriggerFailure"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return hid->getDrawString().text == qvr::localized(QStringLiteral("TryAgainHIDKey")); }, 5));
    EXPECT_TRUE(hid->isWatching());
    Pass(2.9);
    EXPECT_EQ(hid->getDrawString().text, qvr::localized(QStringLiteral("TryAgainHIDKey")));
    Pass(0.2);
    EXPECT_EQ(hid->getDrawString().text, qvr::localized(QStringLiteral("TypeHIDKey")));

    const QVariantMap element{{QStringLiteral("ElementName"), QStringLiteral("Button 3")},
                              {QStringLiteral("DeviceName"), QStringLiteral("Keypad")}};
    XNotificationCenter::PostNotification(QStringLiteral("QV_GotHIDTriggers"), element);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return hid->goodElement(); }, 5));
    EXPECT_EQ(hid->elementName(), QStringLiteral("Button 3"));
    EXPECT_EQ(*hid->element(), element);
    EXPECT_NE(window->firstResponder(), hid);
    EXPECT_FALSE(hid->isWatching());
    EXPECT_EQ(recorder.values.size(), 1);

    // The owner shows the model's element: the recorded one is forgotten, the name stays.
    hid->setElementName(hid->elementName());
    EXPECT_FALSE(hid->goodElement());
    EXPECT_EQ(hid->getDrawString().text, QStringLiteral("Button 3"));
    hid->clearPressed();
    EXPECT_TRUE(hid->elementName().isEmpty());
    EXPECT_EQ(recorder.values.size(), 2);
}
} // namespace
