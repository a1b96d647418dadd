// Toggle buttons that animate their on and pressed looks: values stepped by the clock's media
// time at each paint of the real button, the chain of paint requests ending when both arrive,
// and the glyphs' geometry through the morph.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QTest>

#include <gmock/gmock.h>

#include "HIFramework/AnimatingDisclosureCell.h"
#include "HIFramework/AnimatingLayoutOrderCell.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace AnimatingCellTests
{
struct Draw
{
    double state;
    double down;
    bool isKey;
};

class RecordingCell : public AnimatingButtonCell
{
public:
    std::vector<Draw> draws;
    void drawAnimatedFrameWithFrame(QPainter&, const QRectF&, bool, bool isKey, double state,
                                    double down) override
    {
        draws.push_back({state, down, isKey});
    }
};

// The values drawn, to within the rounding of the clock's microseconds.
auto Steps(std::vector<double> expected)
{
    return ::testing::Pointwise(::testing::DoubleNear(1e-9), expected);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Each case runs on a test clock of its own: the animation moves only as the test advances it.
class AnimatingCells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = Platform::Clock::Current();
        Platform::Clock::Install(mClock);
        mButton = new QVButton(QRectF(20, 20, 16, 16));
        mButton->setButtonType(QVButton::PushOnPushOff);
        auto cell = std::make_unique<RecordingCell>();
        mCell = cell.get();
        mButton->setCell(std::move(cell));
        mWindow.contentView()->addSubview(mButton);
        mWindow.contentView()->addSubview(mSentinel);
    }
    void TearDown() override { Platform::Clock::Install(mPrevious); }

    // One paint of the button, now; the values it drew.
    Draw Paint()
    {
        mButton->grab();
        return mCell->draws.back();
    }
    // The states drawn at paints `step` seconds apart until the animation ends.
    std::vector<double> States(double step, double Draw::*value)
    {
        std::vector<double> states{Paint().*value};
        while (mCell->isAnimating() && states.size() < 20)
        {
            mClock->Advance(step);
            states.push_back(Paint().*value);
        }
        return states;
    }
    // Lets every paint the button asked for happen: a paint requested after the button's
    // reaches the window only after it.
    void SettlePaints()
    {
        PaintCounter counter(mSentinel);
        mSentinel->update();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return counter.paints > 0; }));
    }

    QVWindow mWindow{QRectF(100, 100, 120, 80)};
    QVButton* mButton = nullptr;
    // A view clear of the button: painting it repaints nothing of the button.
    QVView* mSentinel = new QVView(QRectF(80, 20, 10, 10));
    RecordingCell* mCell = nullptr;
    std::shared_ptr<Platform::TestClock> mClock = std::make_shared<Platform::TestClock>();
    std::shared_ptr<Platform::Clock> mPrevious;
};

TEST_F(AnimatingCells, TheFirstPaintShowsTheCurrentLookAtOnce)
{
    mButton->setState(1);
    const Draw first = Paint();
    EXPECT_EQ(first.state, 1);
    EXPECT_EQ(first.down, 0);
    EXPECT_FALSE(mCell->isAnimating());
}

TEST_F(AnimatingCells, SwitchingOnStepsByQuartersAndThenStopsAskingForPaints)
{
    ASSERT_TRUE(TestSupport::ActivateForTest(&mWindow));
    EXPECT_EQ(Paint().state, 0);
    mButton->setState(1);
    EXPECT_THAT(States(0.05, &Draw::state), Steps({0, 0.25, 0.5, 0.75, 1}));
    EXPECT_FALSE(mCell->isAnimating());

    SettlePaints();
    PaintCounter counter(mButton);
    const size_t draws = mCell->draws.size();
    mClock->Advance(0.05);
    SettlePaints();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(mCell->draws.size(), draws);
}

TEST_F(AnimatingCells, PressingAnimatesBothValuesAndReleasingLetsOnlyThePressGo)
{
    ASSERT_TRUE(TestSupport::ActivateForTest(&mWindow));
    Paint();
    QTest::mousePress(mButton->button(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(mButton->isHighlighted());
    const size_t first = mCell->draws.size();
    EXPECT_THAT(States(0.05, &Draw::state), Steps({0, 0.25, 0.5, 0.75, 1}));
    std::vector<double> downs;
    for (size_t i = first; i < mCell->draws.size(); ++i)
        downs.push_back(mCell->draws[i].down);
    EXPECT_THAT(downs, Steps({0, 0.25, 0.5, 0.75, 1}));

    QTest::mouseRelease(mButton->button(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_EQ(mButton->state(), 1);
    EXPECT_THAT(States(0.05, &Draw::down), Steps({1, 0.75, 0.5, 0.25, 0}));
    for (size_t i = mCell->draws.size() - 5; i < mCell->draws.size(); ++i)
        EXPECT_EQ(mCell->draws[i].state, 1);
}

TEST_F(AnimatingCells, AChangeAfterDontAnimateIsDrawnFinishedAndTheNextAnimates)
{
    Paint();
    mCell->qvr_dontAnimateNextChange();
    mButton->setState(1);
    EXPECT_EQ(Paint().state, 1);
    EXPECT_FALSE(mCell->isAnimating());
    mButton->setState(0);
    EXPECT_THAT(States(0.1, &Draw::state), Steps({1, 0.5, 0}));
}

TEST_F(AnimatingCells, TheButtonRedrawsWhenItsWindowStopsBeingKey)
{
    ASSERT_TRUE(TestSupport::ActivateForTest(&mWindow));
    EXPECT_TRUE(Paint().isKey);
    SettlePaints();
    QVWindow other(QRectF(300, 100, 100, 60));
    ASSERT_TRUE(TestSupport::ActivateForTest(&other));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mCell->draws.back().isKey; }));
    ASSERT_TRUE(TestSupport::ActivateForTest(&mWindow));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return mCell->draws.back().isKey; }));
}

TEST(AnimatingCellGlyphs, TheChevronTurnsAQuarterTowardsTheViewsDown)
{
    const QRectF frame(0, 0, 16, 16);
    struct Case
    {
        bool flipped;
        double state;
        QPointF tip;
    } cases[] = {
        {false, 0, {10, 8}},
        {true, 0, {10, 8}},
        {false, 1, {8, 10}}, // up in a bottom-up view
        {true, 1, {8, 10}},  // down in a top-down view
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.flipped ? "flipped " : "") << c.state);
        const QPolygonF points = AnimatingDisclosureCell::ChevronPoints(frame, c.flipped, c.state);
        ASSERT_EQ(points.size(), 3);
        EXPECT_NEAR(points[1].x(), c.tip.x(), 1e-9);
        EXPECT_NEAR(points[1].y(), c.tip.y(), 1e-9);
    }
}

TEST(AnimatingCellGlyphs, TheArrowHeadsCornersMeetHalfwayAndTheMorphIsContinuous)
{
    const QRectF frame(0, 0, 16, 16);
    const QPolygonF half = AnimatingLayoutOrderCell::ArrowHead(frame, false, 0.5);
    EXPECT_EQ(half[0], QPointF(12.5, 3.5));
    EXPECT_EQ(half[1], QPointF(12.5, 3.5));
    const QPolygonF flipped = AnimatingLayoutOrderCell::ArrowHead(frame, true, 0.5);
    EXPECT_EQ(flipped[0], QPointF(12.5, 12.5));

    // Small steps of the state move every point by a small amount.
    QPainterPath previous = AnimatingLayoutOrderCell::ArrowBody(frame, false, 0);
    for (int i = 1; i <= 100; ++i)
    {
        const QPainterPath body = AnimatingLayoutOrderCell::ArrowBody(frame, false, i / 100.0);
        ASSERT_EQ(body.elementCount(), previous.elementCount());
        for (int e = 0; e < body.elementCount(); ++e)
            EXPECT_LT(QLineF(body.elementAt(e), previous.elementAt(e)).length(), 0.2) << i << " " << e;
        previous = body;
    }
    // Out of range states are held to the ends.
    EXPECT_EQ(AnimatingLayoutOrderCell::ArrowHead(frame, false, 2),
              AnimatingLayoutOrderCell::ArrowHead(frame, false, 1));
}

} // namespace AnimatingCellTests
