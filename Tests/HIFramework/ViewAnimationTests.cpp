// Animation batches: the frames they move through, the neighbours and containers that move with
// a sliding view, the switch that makes batches instant, the key-view loop, fades and their
// responders, and the frame loop in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QLineEdit>

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Clock.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace ViewAnimationTests
{
using Entry = RyViewAnimation::Entry;
using Effect = RyViewAnimation::Effect;

// Counts the finished notifications posted while it lives.
struct FinishedCounter
{
    FinishedCounter()
    {
        XNotificationCenter::AddApplicationInternalObserver(
            this, [this](const XNotification&) { ++count; },
            QString::fromLatin1(kRyViewAnimationFinishedNotification));
    }
    ~FinishedCounter() { XNotificationCenter::RemoveApplicationInternalObserver(this); }
    int count = 0;
};

std::optional<QRectF> EndFrameFor(const RyViewAnimation::Animations& animations, const QWidget* target)
{
    std::optional<QRectF> frame;
    for (const Entry& entry : animations)
        if (entry.target == target && entry.endFrame)
            frame = entry.endFrame;
    return frame;
}

// The field that Tab reaches next from `from`, passing over widgets that are not fields.
QWidget* NextField(QWidget* from)
{
    for (QWidget* widget = from->nextInFocusChain(); widget && widget != from;
         widget = widget->nextInFocusChain())
        if (qobject_cast<QLineEdit*>(widget))
            return widget;
    return nullptr;
}

QVImageView* FadeViewIn(QVView* superview)
{
    for (QVView* view : superview->subviews())
        if (auto* imageView = qobject_cast<QVImageView*>(view))
            return imageView;
    return nullptr;
}
// Each case runs on a test clock of its own, so that animated batches pass in virtual time.
class ViewAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = Platform::Clock::Current();
        Platform::Clock::Install(mClock);
    }
    void TearDown() override { Platform::Clock::Install(mPrevious); }
    Platform::TestClock& Clock() { return *mClock; }

private:
    std::shared_ptr<Platform::TestClock> mClock = std::make_shared<Platform::TestClock>();
    std::shared_ptr<Platform::Clock> mPrevious;
};

TEST_F(ViewAnimation, FramesAtACurveValueKeepAnEdgeThatDoesNotMove)
{
    QVView view(QRectF(0, 0, 100, 50));
    const struct
    {
        QRectF start, end;
        double value;
        QRectF expected;
    } cases[] = {
        {{0, 0, 100, 50}, {0, 0, 100, 150}, 0.5, {0, 0, 100, 100}},
        // The top edge stays at 150, so the origin follows the size.
        {{0, 100, 100, 50}, {0, 0, 100, 150}, 0.5, {0, 50, 100, 100}},
        {{0, 0, 100, 50}, {20, 10, 100, 50}, 0.25, {5, 3, 100, 50}},
        {{0, 0, 100, 50}, {20, 10, 100, 50}, 0.0, {0, 0, 100, 50}},
        {{0, 0, 100, 50}, {20, 10, 100, 50}, 1.0, {20, 10, 100, 50}},
    };
    for (const auto& c : cases)
    {
        Entry entry;
        entry.target = &view;
        entry.startFrame = c.start;
        entry.endFrame = c.end;
        RyViewAnimation animation({entry});
        QRectF frame;
        ASSERT_TRUE(animation.hasFrameForView(&view, c.value, &frame));
        EXPECT_EQ(frame, c.expected) << c.value;
    }

    // Without an end frame the view keeps its own; with two, the later one wins.
    QVView other(QRectF(1, 2, 3, 4));
    Entry moved;
    moved.target = &view;
    moved.endFrame = QRectF(0, 0, 10, 10);
    Entry later = moved;
    later.endFrame = QRectF(0, 0, 20, 20);
    Entry faded;
    faded.target = &other;
    faded.effect = Effect::FadeOut;
    RyViewAnimation animation({moved, faded, later});
    QRectF frame;
    EXPECT_FALSE(animation.hasFrameForView(&other, 0.5, &frame));
    EXPECT_EQ(frame, QRectF(1, 2, 3, 4));
    ASSERT_TRUE(animation.hasFrameForView(&view, 1.0, &frame));
    EXPECT_EQ(frame, QRectF(0, 0, 20, 20));

    // A batch moving a row of views, some of them twice between others: each view keeps the
    // frames of its own last entry.
    std::vector<std::unique_ptr<QVView>> row;
    RyViewAnimation::Animations batch;
    for (int i = 0; i < 12; ++i)
        row.push_back(std::make_unique<QVView>(QRectF(0, 10 * i, 50, 8)));
    for (int pass = 0; pass < 2; ++pass)
        for (int i = pass == 0 ? 11 : 0; pass == 0 ? i >= 0 : i < 12; i += pass == 0 ? -1 : 3)
        {
            Entry entry;
            entry.target = row[size_t(i)].get();
            entry.startFrame = QRectF(pass, 10 * i, 50, 8);
            entry.endFrame = QRectF(100 * pass, 10 * i + 30, 50, 8);
            batch.push_back(entry);
        }
    RyViewAnimation rowAnimation(batch);
    for (int i = 0; i < 12; ++i)
    {
        const int last = i % 3 == 0 ? 1 : 0;
        ASSERT_TRUE(rowAnimation.hasFrameForView(row[size_t(i)].get(), 1.0, &frame)) << i;
        EXPECT_EQ(frame, QRectF(100 * last, 10 * i + 30, 50, 8)) << i;
        ASSERT_TRUE(rowAnimation.hasFrameForView(row[size_t(i)].get(), 0.0, &frame)) << i;
        EXPECT_EQ(frame, QRectF(last, 10 * i, 50, 8)) << i;
    }
    EXPECT_FALSE(rowAnimation.hasFrameForView(&other, 1.0, &frame));
    EXPECT_DOUBLE_EQ(RyViewAnimation::EaseInOut(1.0), 1.0);
    EXPECT_DOUBLE_EQ(RyViewAnimation::EaseInOut(0.5), 0.5);
}

TEST_F(ViewAnimation, ASlideCarriesItsHeightOutwardsToTheWindow)
{
    QVWindow window(QRectF(100, 100, 300, 300));
    QVView* content = window.contentView();
    auto* box = new QVView(QRectF(10, 50, 200, 100));
    content->addSubview(box);
    auto* aboveBox = new QVView(QRectF(10, 200, 200, 20)); // above the box's top edge (150)
    content->addSubview(aboveBox);
    auto* belowBox = new QVView(QRectF(10, 10, 200, 20));
    content->addSubview(belowBox);

    auto* sliding = new QVView(QRectF(0, 30, 200, 40));
    box->addSubview(sliding);
    sliding->hide();
    qvr::setSlidingGapHeight(sliding, 8);
    auto* upper = new QVView(QRectF(0, 75, 200, 20));
    box->addSubview(upper);
    auto* lower = new QVView(QRectF(0, 5, 200, 20));
    box->addSubview(lower);
    // Lowered by half of 10 its origin (34) no longer exceeds the sliding view's (30).
    auto* bogus = new QVView(QRectF(0, 34, 50, 10));
    box->addSubview(bogus);
    qvr::setBogusHeightAdjustment(bogus, 10);

    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSetHiddenBySliding(false, sliding, animations);
    EXPECT_EQ(EndFrameFor(animations, upper), QRectF(0, 123, 200, 20));
    EXPECT_FALSE(EndFrameFor(animations, lower));
    EXPECT_FALSE(EndFrameFor(animations, bogus));
    EXPECT_EQ(EndFrameFor(animations, box), QRectF(10, 50, 200, 148));
    EXPECT_EQ(EndFrameFor(animations, aboveBox), QRectF(10, 248, 200, 20));
    EXPECT_FALSE(EndFrameFor(animations, belowBox));
    // The window keeps its top edge and grows downwards.
    EXPECT_EQ(EndFrameFor(animations, &window), QRectF(100, 52, 300, 348));
    ASSERT_FALSE(animations.empty());
    EXPECT_EQ(animations.back().target, sliding);
    EXPECT_EQ(animations.back().effect, Effect::FadeIn);
    EXPECT_TRUE(animations.back().slide);

    // Run instantly (the window is not shown): every target reaches its end.
    RyViewAnimation::processQVAnimations(animations, true);
    EXPECT_FALSE(sliding->isHidden());
    EXPECT_EQ(upper->frame(), QRectF(0, 123, 200, 20));
    EXPECT_EQ(box->frame(), QRectF(10, 50, 200, 148));
    EXPECT_EQ(window.frame(), QRectF(100, 52, 300, 348));

    // Inside a scroll view the change stops at the document view.
    auto* scroll = new QVScrollView(QRectF(0, 0, 200, 100));
    content->addSubview(scroll);
    auto* document = new QVView(QRectF(0, 0, 200, 300));
    scroll->setDocumentView(document);
    auto* inside = new QVView(QRectF(0, 0, 200, 40));
    document->addSubview(inside);
    RyViewAnimation::Animations scrolled;
    RyViewAnimation::addAnimationsForSlidingHeightBy(30, inside, scrolled);
    EXPECT_EQ(EndFrameFor(scrolled, inside), QRectF(0, 0, 200, 70));
    EXPECT_EQ(EndFrameFor(scrolled, document), QRectF(0, 0, 200, 330));
    EXPECT_FALSE(EndFrameFor(scrolled, scroll));
    EXPECT_FALSE(EndFrameFor(scrolled, &window));
}

TEST_F(ViewAnimation, NestedDisablingMakesBatchesInstantAndDefersTheKeyViewLoop)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QVView* content = window.contentView();
    // Made in the opposite order of their places: the loop goes top to bottom once recalculated.
    auto* bottomField = new QLineEdit(content);
    bottomField->setGeometry(10, 150, 100, 20);
    auto* middleField = new QLineEdit(content);
    middleField->setGeometry(10, 100, 100, 20);
    auto* topField = new QLineEdit(content);
    topField->setGeometry(10, 10, 100, 20);
    const auto upsideDown = [&]
    {
        QWidget::setTabOrder(bottomField, middleField);
        QWidget::setTabOrder(middleField, topField);
    };
    upsideDown();
    auto* moving = new QVView(QRectF(10, 60, 50, 20));
    content->addSubview(moving);
    moving->show();

    const double before = Clock().EventTime();
    RyViewAnimation::disableAnimations();
    RyViewAnimation::disableAnimations();
    RyViewAnimation::setFrameBySliding(QRectF(20, 60, 50, 20), moving, true);
    EXPECT_EQ(moving->frame(), QRectF(20, 60, 50, 20));
    EXPECT_EQ(Clock().EventTime(), before); // instant: no frames
    RyViewAnimation::enableAnimations();
    EXPECT_NE(NextField(topField), middleField); // still waiting
    RyViewAnimation::enableAnimations();
    EXPECT_EQ(NextField(topField), middleField);

    // One enable too many: the count goes to -1, batches animate and their windows wait.
    upsideDown();
    RyViewAnimation::enableAnimations();
    RyViewAnimation::setFrameBySliding(QRectF(30, 60, 50, 20), moving, true);
    EXPECT_EQ(moving->frame(), QRectF(30, 60, 50, 20));
    EXPECT_GE(Clock().EventTime() - before, 0.3 - 1e-9); // animated, in virtual time
    EXPECT_NE(NextField(topField), middleField);
    // Only an enable that brings the count to exactly 0 recalculates.
    RyViewAnimation::disableAnimations();
    RyViewAnimation::disableAnimations();
    EXPECT_NE(NextField(topField), middleField);
    RyViewAnimation::enableAnimations();
    EXPECT_EQ(NextField(topField), middleField);
}

TEST_F(ViewAnimation, AnAnimatedBatchRunsItsFramesInVirtualTimeAndCountsAsInProgress)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    // Records the heights the view passes through and whether a batch was running then.
    class Recorder : public QVView
    {
    public:
        using QVView::QVView;
        std::vector<double> heights;
        bool alwaysInProgress = true;

    protected:
        void resizeEvent(QResizeEvent* event) override
        {
            QVView::resizeEvent(event);
            heights.push_back(frame().height());
            alwaysInProgress = alwaysInProgress && RyViewAnimation::animationInProgress();
        }
    };
    auto* view = new Recorder(QRectF(10, 10, 50, 20));
    window.contentView()->addSubview(view);
    view->show();
    view->heights.clear();
    view->alwaysInProgress = true;
    FinishedCounter finished;
    const double before = Clock().EventTime();
    RyViewAnimation::setHeightBySlidingToHeight(80, view, true);
    EXPECT_GE(Clock().EventTime() - before, 0.3 - 1e-9);
    EXPECT_LT(Clock().EventTime() - before, 0.4);
    EXPECT_EQ(view->frame().height(), 80);
    ASSERT_GE(view->heights.size(), 10u); // about 60 frames a second
    EXPECT_TRUE(std::is_sorted(view->heights.begin(), view->heights.end()));
    EXPECT_TRUE(view->alwaysInProgress);
    EXPECT_FALSE(RyViewAnimation::animationInProgress());
    EXPECT_EQ(finished.count, 1);

    // An instant batch on a hidden window, and an empty one, still post the notification.
    QVWindow hiddenWindow(QRectF(0, 0, 100, 100));
    auto* hidden = new QVView(QRectF(0, 0, 10, 10));
    hiddenWindow.contentView()->addSubview(hidden);
    const double instantStart = Clock().EventTime();
    RyViewAnimation::setFrameBySliding(QRectF(5, 5, 10, 10), hidden, true);
    EXPECT_EQ(Clock().EventTime(), instantStart);
    EXPECT_EQ(hidden->frame(), QRectF(5, 5, 10, 10));
    RyViewAnimation::processQVAnimations({}, true);
    EXPECT_EQ(finished.count, 3);
}

TEST_F(ViewAnimation, AStoppedAnimationEndsInItsFinalState)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    static RyViewAnimation* running = nullptr;
    class Stopper : public QVView
    {
    public:
        using QVView::QVView;

    protected:
        void resizeEvent(QResizeEvent* event) override
        {
            QVView::resizeEvent(event);
            if (running && running->isAnimating())
                running->stopAnimation();
        }
    };
    auto* view = new Stopper(QRectF(10, 10, 50, 20));
    window.contentView()->addSubview(view);
    view->show();
    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSlidingToHeight(100, view, animations);
    RyViewAnimation animation(animations);
    animation.setDuration(0.3);
    running = &animation;
    const double before = Clock().EventTime();
    animation.startAnimation();
    running = nullptr;
    EXPECT_EQ(view->frame().height(), 100);
    EXPECT_LT(Clock().EventTime() - before, 0.1);
}

TEST_F(ViewAnimation, FadesShowAPictureAndMakeTheResponderFirstOnlyAtTheEnd)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QVView* content = window.contentView();
    auto* group = new QVView(QRectF(10, 100, 200, 40));
    content->addSubview(group);
    auto* field = new QLineEdit(group);
    field->setGeometry(5, 5, 100, 20);
    group->hide();

    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSetHiddenBySliding(false, group, field, animations);
    RyViewAnimation animation(animations);
    animation.preflightAnimation(false);
    EXPECT_NE(window.firstResponder(), field); // the picture was taken focused, then focus cleared
    animation.doSetActualProgress(0.5, RyViewAnimation::EaseInOut(0.5), true, true);
    QVImageView* picture = FadeViewIn(content);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(group->isHidden());
    EXPECT_FALSE(picture->isHidden());
    // Half of the slide shows, hanging from the view's top edge (y + height = 140 + 40 moved up).
    const QRectF end = group->frame();
    EXPECT_EQ(picture->frame().height(), std::ceil(0.5 * end.height()));
    EXPECT_EQ(picture->frame().y() + picture->frame().height(), end.y() + end.height());
    EXPECT_NE(window.firstResponder(), field);

    animation.doSetActualProgress(1.0, 1.0, true, true);
    EXPECT_FALSE(group->isHidden());
    EXPECT_EQ(FadeViewIn(content), nullptr);
    EXPECT_EQ(window.firstResponder(), field);

    // Hiding an already hidden view adds nothing; a show call on a shown view only focuses.
    RyViewAnimation::Animations none;
    auto* hiddenView = new QVView(QRectF(0, 0, 10, 10));
    content->addSubview(hiddenView);
    hiddenView->hide();
    RyViewAnimation::addAnimationsForSettingHidden(true, hiddenView, none);
    EXPECT_TRUE(none.empty());
    window.makeFirstResponder(nullptr);
    RyViewAnimation::setHidden(false, group, field, true);
    EXPECT_EQ(window.firstResponder(), field);
}

TEST_F(ViewAnimation, AFadeOutBlendsThePictureAndAWindowFadesByOpacity)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QVView* content = window.contentView();
    auto* view = new QVView(QRectF(10, 10, 60, 30));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::red);
    view->setPalette(palette);
    content->addSubview(view);
    view->show();

    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSettingHidden(true, view, animations);
    Entry windowFade;
    windowFade.target = &window;
    windowFade.effect = Effect::FadeOut;
    animations.push_back(windowFade);
    RyViewAnimation animation(animations);
    animation.preflightAnimation(false);
    animation.doSetActualProgress(0.25, RyViewAnimation::EaseInOut(0.25), true, true);
    QVImageView* picture = FadeViewIn(content);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->frame(), QRectF(10, 10, 60, 30));
    const QSize size = picture->image()->PixelSize();
    EXPECT_NEAR(double(picture->image()->PixelAt(size.width() / 2, size.height() / 2) >> 24), 0.75 * 255, 3);
    EXPECT_NEAR(window.windowOpacity(), 0.75, 0.01);
    animation.doSetActualProgress(1.0, 1.0, true, true);
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(window.isVisible());
}

} // namespace ViewAnimationTests
