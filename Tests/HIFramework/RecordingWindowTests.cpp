// The recording window as the engine shows it when recording starts: the count-down on the
// clock, its buttons clicked as a user clicks them reaching the recording, the colour ticks, and
// the window going when recording ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "Defines/SoundEffects.h"
#include "HIFramework/BasicColorView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVERecordingWindow.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "Platform/GlobalInputStream.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using namespace Qt::StringLiterals;

namespace
{

const QVPreferences::PreferenceID kCountDown{QString::fromLatin1(QVPreferences::kEngineDomain),
                                             QStringLiteral("RecordingCountDown")};

class RecordingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus() || !TestSupport::RequiresPrivateBus());
        Platform::GlobalInputStream::Install(std::make_shared<Platform::ScriptedInputStream>());
        mClock.Advance(10);
        mObservers.push_back(BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_RecordedAction"),
            [this](const std::optional<QVariantMap>& info)
            {
                const QVariantMap action =
                    PlistDictionary(info.value_or(QVariantMap()).value(QStringLiteral("Action")))
                        .value_or(QVariantMap());
                mPosted << action.value(QStringLiteral("MacroActionType")).toString() + u' ' +
                               action.value(QStringLiteral("Time")).toString();
            }));
        mObservers.push_back(BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_StopAllRecording"), [this] { mPosted << QStringLiteral("StopAll"); }));
    }
    void TearDown() override
    {
        QVERecording::Stop();
        mObservers.clear();
        QVPreferences::Remove(kCountDown);
        ASSERT_TRUE(TestSupport::DrainBus());
        Platform::GlobalInputStream::Install(nullptr);
    }

    // Recording as the engine starts it, with the window it shows.
    QVERecordingWindow* Start(bool countDown)
    {
        QVERecording::Start(countDown);
        auto* window = dynamic_cast<QVERecordingWindow*>(QVERecording::WindowController());
        EXPECT_TRUE(window && window->window() && window->window()->isVisible());
        return window;
    }
    static void Click(QVButton* button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QAbstractButton* inner = button->button();
        QTest::mouseClick(inner, Qt::LeftButton, modifiers, inner->rect().center());
    }
    // What the window shows of the count-down: the number, or the recording icon.
    static QString Shown(const QVERecordingWindow* window)
    {
        if (window->label()->isVisible() == window->icon()->isVisible())
            return QStringLiteral("both or neither");
        return window->label()->isVisible() ? window->label()->stringValue() : QStringLiteral("icon");
    }
    QStringList TakePosted()
    {
        EXPECT_TRUE(TestSupport::DrainBus());
        return std::exchange(mPosted, {});
    }

    TestSupport::ScopedTestClock mClock;
    std::vector<std::shared_ptr<BlockNotificationObserver>> mObservers;
    QStringList mPosted;
};

TEST_F(RecordingWindow, CountsDownOnTheClockWithPauseOnThenShowsTheIcon)
{
    const struct
    {
        const char* name;
        std::optional<uint32_t> preference;
        bool countDown;
        QStringList shown; // at the start and after each second
    } cases[] = {
        {"default", std::nullopt, true, QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s, u"icon"_s}},
        {"two seconds", 2u, true, QStringList{u"2"_s, u"1"_s, u"icon"_s}},
        {"none asked", std::nullopt, false, QStringList{u"icon"_s}},
        {"preference 0", 0u, true, QStringList{u"icon"_s}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.preference)
            QVPreferences::Set(kCountDown, *c.preference);
        else
            QVPreferences::Remove(kCountDown);
        QVERecordingWindow* window = Start(c.countDown);
        ASSERT_TRUE(window);
        QStringList shown{Shown(window)};
        for (int second = 1; second < c.shown.size(); ++second)
        {
            EXPECT_EQ(window->pauseButton()->state(), 1) << "nothing is recorded during the count-down";
            mClock.Advance(1.0);
            shown << Shown(window);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(window->pauseButton()->state(), 0);
        EXPECT_FALSE(window->isPaused());

        QPointer<QVWindow> onScreen = window->window();
        QVERecording::Stop();
        EXPECT_FALSE(onScreen && onScreen->isVisible());
        // It goes once the event loop is back from whatever click stopped the recording.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(onScreen.isNull());
    }
}

TEST_F(RecordingWindow, FloatsAboveOtherWindowsWithoutTakingTheKeyboard)
{
    QVERecordingWindow* window = Start(false);
    ASSERT_TRUE(window);
    const Qt::WindowFlags flags = window->window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->window()->isActiveWindow());
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Recording"));
    // Presses on it are its own, not the user's work to record.
    const QRectF onScreen = window->window()->frameGeometry();
    EXPECT_TRUE(window->CoversScreenPoint(onScreen.center()));
    EXPECT_FALSE(window->CoversScreenPoint(onScreen.topLeft() - QPointF(1, 1)));
    window->closeRecordingWindow();
    EXPECT_FALSE(window->CoversScreenPoint(onScreen.center()));
}

TEST_F(RecordingWindow, ClosedByTheWindowManagerItsTimersStop)
{
    QVERecordingWindow* window = Start(true);
    ASSERT_TRUE(window);
    mClock.Advance(1.0);
    EXPECT_EQ(window->CountDown(), 3);
    EXPECT_TRUE(window->window()->close());
    EXPECT_FALSE(window->window()->isVisible());
    mClock.Advance(5.0);
    EXPECT_EQ(window->CountDown(), 3);
}

TEST_F(RecordingWindow, ButtonsClickedReachTheRecording)
{
    QVERecordingWindow* window = Start(true);
    ASSERT_TRUE(window);
    auto* stop = window->window()->findChild<QVButton*>(QStringLiteral("stop"));
    ASSERT_TRUE(stop);
    // Stop during the count-down starts recording at once.
    Click(stop);
    EXPECT_EQ(Shown(window), QStringLiteral("icon"));
    EXPECT_FALSE(window->isPaused());
    EXPECT_EQ(TakePosted(), QStringList());

    Click(window->pauseButton());
    EXPECT_TRUE(window->isPaused());
    Click(window->pauseButton());
    EXPECT_FALSE(window->isPaused());
    EXPECT_EQ(window->pauseButton()->state(), 0);

    // A plain click adds a pause and leaves the button out.
    Click(window->addPauseButton());
    EXPECT_EQ(TakePosted(), QStringList{QStringLiteral("Pause 0.250")});
    EXPECT_EQ(window->addPauseButton()->state(), 0);
    EXPECT_FALSE(window->isRealTime());
    // With a modifier besides Option it is still a plain click.
    Click(window->addPauseButton(), Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakePosted(), QStringList{QStringLiteral("Pause 0.250")});
    EXPECT_FALSE(window->isRealTime());
    // With Option alone: real time, the button stays in; the next click leaves it.
    Click(window->addPauseButton(), Qt::AltModifier);
    EXPECT_TRUE(window->isRealTime());
    EXPECT_EQ(window->addPauseButton()->state(), 1);
    Click(window->addPauseButton());
    EXPECT_FALSE(window->isRealTime());
    EXPECT_EQ(window->addPauseButton()->state(), 0);
    EXPECT_EQ(TakePosted(), QStringList());

    // Once recording, stop ends every recording.
    Click(stop);
    EXPECT_EQ(TakePosted(), QStringList{QStringLiteral("StopAll")});
}

TEST_F(RecordingWindow, EachTickFlashesTheRecordingColourForThreeColourTicksWhilePaused)
{
    QVERecordingWindow* window = Start(true);
    ASSERT_TRUE(window);
    BasicColorView* background = window->background();
    ASSERT_TRUE(background);
    const auto colour = [&] { return background->color().value_or(QVColor()).Resolve(); };
    const QColor paused = RecordingUtils::Paused();
    ASSERT_NE(paused, RecordingUtils::Current());

    // The first tick: the set-up shows the recording colour, then two colour ticks more.
    QStringList seen;
    for (int tick = 0; tick < 5; ++tick)
    {
        seen << (colour() == paused                      ? QStringLiteral("paused")
                 : colour() == RecordingUtils::Current() ? QStringLiteral("recording")
                                                         : QStringLiteral("other"));
        mClock.Advance(0.05);
    }
    const QString r = QStringLiteral("recording"), p = QStringLiteral("paused");
    EXPECT_EQ(seen, (QStringList{r, r, r, p, p}));

    // The window as a user sees it, paused between ticks: the paused colour around the buttons.
    const QImage screenshot = window->window()->grab().toImage();
    ASSERT_FALSE(screenshot.isNull());
    EXPECT_EQ(TestSupport::PixelAt(screenshot, window->window(), background, QPointF(316, 45)), paused);
    EXPECT_EQ(TestSupport::PixelAt(screenshot, window->window(), background, QPointF(47, 4)), paused);

    // The next count-down second flashes again.
    mClock.Advance(1.0 - 0.25);
    EXPECT_EQ(Shown(window), QStringLiteral("3"));
    mClock.Advance(0.05);
    EXPECT_EQ(colour(), RecordingUtils::Current());

    // Recording (not paused): the blinking colour of the moment at every tick.
    window->stopStartRecording(nullptr);
    for (int tick = 0; tick < 6; ++tick)
    {
        mClock.Advance(0.05);
        EXPECT_EQ(colour(), RecordingUtils::Current()) << tick;
    }
}

} // namespace
