// The Get button beside coordinate fields: the countdown on the test clock with its ticks, the
// point read from the desktop, a closed pane ending the countdown, and the rectangle picker.
#include <QPointer>

#include "Defines/QVPreferences.h"
#include "Defines/SoundEffects.h"
#include "EditorFields/QVPromptForRectGetButtonController.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVButton.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/SoundPlayer.h"
#include "Prompts/QVPromptForRectController.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace GetButtonTests
{
class RectReceiver : public QObject, public QVPromptForRectReceiver
{
public:
    std::vector<QRectF> rects;
    void promptForRectGetButtonControllerGotRect(QVPromptForRectGetButtonController*, const QRectF& rect) override
    {
        rects.push_back(rect);
    }
};

class GetButtonTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        Platform::XDesktop::Install(mDesktop);
        SoundEffects::ResetForTesting();
        Platform::SoundPlayer::Install(mPlayer);
        button = new QVButton(QRectF(10, 10, 60, 24));
        window->contentView()->addSubview(button);
        button->setTitle("Get");
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kMouseGetCountdownID);
        Platform::SoundPlayer::Install(nullptr);
        SoundEffects::ResetForTesting();
        Platform::XDesktop::Install(nullptr);
        FieldsFixture::TearDown();
    }
    size_t Ticks(const char* name) const
    {
        return size_t(std::count(mPlayer->played.begin(), mPlayer->played.end(), QString(name)));
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    std::shared_ptr<Platform::SimulatedSoundPlayer> mPlayer = std::make_shared<Platform::SimulatedSoundPlayer>();
    QVButton* button = nullptr;
    RectReceiver receiver;
};

TEST_F(GetButtonTest, TheCountdownEndsWithThePointerPosition)
{
    mDesktop->SetMouseLocation(QPointF(10.7, 20.2));
    auto controller =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, false, true, &receiver);
    QStringList titles{button->title()};
    for (int second = 0; second < 4; ++second)
    {
        testClock().Advance(1.0);
        titles.append(button->title());
    }
    EXPECT_EQ(titles, (QStringList{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(Ticks("RecordingTick.wav"), 5u);
    EXPECT_TRUE(receiver.rects.empty());
    // The user moves the mouse meanwhile: the position at the capture counts.
    mDesktop->SetMouseLocation(QPointF(300.9, 200.4));
    testClock().Advance(1.0);
    ASSERT_EQ(receiver.rects.size(), 1u);
    EXPECT_EQ(receiver.rects[0], QRectF(300, 200, 0, 0)) << "floored, and a point has no size";
    EXPECT_EQ(Ticks("RecordingTock.wav"), 1u);
    EXPECT_EQ(button->title(), "Get");
}

TEST_F(GetButtonTest, AClosedPaneEndsTheCountdown)
{
    auto controller =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, false, true, &receiver);
    testClock().Advance(1.0);
    testClock().Advance(1.0);
    EXPECT_EQ(button->title(), "3");
    const size_t ticks = mPlayer->played.size();
    delete button;
    for (int second = 0; second < 6; ++second)
        testClock().Advance(1.0);
    EXPECT_TRUE(receiver.rects.empty());
    EXPECT_EQ(mPlayer->played.size(), ticks) << "no tick after the pane closed";

    // A controller its creator dropped ends its countdown too.
    button = new QVButton(QRectF(10, 10, 60, 24));
    window->contentView()->addSubview(button);
    auto dropped =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, false, true, &receiver);
    dropped.reset();
    for (int second = 0; second < 6; ++second)
        testClock().Advance(1.0);
    EXPECT_TRUE(receiver.rects.empty());
}

TEST_F(GetButtonTest, NoCountdownCapturesAtOnce)
{
    mDesktop->SetMouseLocation(QPointF(42, 17));
    QVPreferences::Set(QVPreferences::kMouseGetCountdownID, qint64(0));
    auto counted =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, false, true, &receiver);
    ASSERT_EQ(receiver.rects.size(), 1u);
    EXPECT_EQ(receiver.rects[0], QRectF(42, 17, 0, 0));
    EXPECT_EQ(mPlayer->played, std::vector<QString>{"RecordingTock.wav"});

    auto direct =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, false, false, &receiver);
    ASSERT_EQ(receiver.rects.size(), 2u);
    EXPECT_EQ(mPlayer->played.size(), 1u) << "without a delay there is no tick";
}

TEST_F(GetButtonTest, ASecondRectangleCaptureReplacesTheFirstPicker)
{
    auto first = QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, true, false, &receiver);
    QVPromptForRectController* firstPicker = first->picker();
    ASSERT_TRUE(firstPicker);
    EXPECT_EQ(button->title(), "…");
    auto second =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, true, false, &receiver);
    EXPECT_TRUE(firstPicker->IsComplete());
    EXPECT_FALSE(firstPicker->good());
    ASSERT_TRUE(second->picker());
    EXPECT_FALSE(second->picker()->IsComplete());
    EXPECT_EQ(QVPromptForRectController::active(), second->picker());
    EXPECT_EQ(button->title(), "…");
    // A cancelled picker only restores the title.
    second->picker()->Kill();
    EXPECT_EQ(button->title(), "Get");
    EXPECT_TRUE(receiver.rects.empty());
}

TEST_F(GetButtonTest, AConfirmedRectangleReachesTheReceiver)
{
    auto controller =
        QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, true, false, &receiver);
    QVPromptForRectController* picker = controller->picker();
    ASSERT_TRUE(picker);
    picker->handleMouseDown(QPointF(10, 20));
    picker->handleMouseMoved(QPointF(110, 70));
    picker->handleMouseUp(QPointF(110, 70));
    ASSERT_EQ(receiver.rects.size(), 1u);
    EXPECT_EQ(receiver.rects[0].size(), QSizeF(100, 50));
    EXPECT_EQ(button->title(), "Get");

    // A receiver gone while the picker is open gets nothing, and nothing fails.
    auto* gone = new RectReceiver;
    auto orphan = QVPromptForRectGetButtonController::newPromptForRectGetButtonController(button, true, false, gone);
    delete gone;
    ASSERT_TRUE(orphan->picker());
    orphan->picker()->handleMouseDown(QPointF(10, 20));
    orphan->picker()->handleMouseUp(QPointF(30, 40));
    EXPECT_EQ(button->title(), "Get");
}

} // namespace GetButtonTests
