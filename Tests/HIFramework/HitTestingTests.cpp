// Which view a point belongs to, and what follows from it: presses go to the view the hit test
// answers and keep going there while the button is held; cursor rectangles give the pointer its
// shape and are asked for again after the view moved, changed size or was hidden. Driven through
// the window with Qt's window-system events, as real presses and movements arrive.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "HIFramework/FlippedView.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"

namespace
{
// Logs the mouse events that reach it by its name.
class Catcher : public QVView
{
public:
    Catcher(const QRectF& frame, QString name, QStringList* log)
        : QVView(frame), mName(std::move(name)), mLog(log)
    {
    }
    void mouseDown(const QVMouseEvent&) override { *mLog << mName + u" down"_qs; }
    void mouseDragged(const QVMouseEvent&) override { *mLog << mName + u" dragged"_qs; }
    void mouseUp(const QVMouseEvent&) override { *mLog << mName + u" up"_qs; }

private:
    QString mName;
    QStringList* mLog;
};

// A pointing hand over its left half, re-asked for after every change.
class HandOnTheLeft : public QVView
{
public:
    using QVView::QVView;
    void resetCursorRects() override
    {
        ++resets;
        addCursorRect(QRectF(0, 0, bounds().width() / 2, bounds().height()), Qt::PointingHandCursor);
    }
    int resets = 0;
};

// The shape of the pointer over `point` of the window: the cursor of the nearest widget from
// the one under the pointer up that has one.
Qt::CursorShape ShapeAt(QWidget* window, const QPoint& point)
{
    for (QWidget* widget = window->childAt(point); widget; widget = widget->parentWidget())
        if (widget->testAttribute(Qt::WA_SetCursor))
            return widget->cursor().shape();
    return Qt::ArrowCursor;
}

// A window of 200 × 200 points whose bottom-up content holds, back to front: `low` over the
// lower half; `panel`, a top-down view at (20, 20) of 100 × 60 holding `button` at (10, 10) of
// 30 × 20 and a hidden view covering its left half; and `corner` at (150, 150) of 40 × 40.
struct Scene
{
    Scene() : window(QRectF(100, 100, 200, 200))
    {
        content = window.contentView();
        low = new Catcher(QRectF(0, 0, 200, 100), u"low"_qs, &log);
        content->addSubview(low);
        panel = new FlippedView(QRectF(20, 20, 100, 60));
        content->addSubview(panel);
        button = new Catcher(QRectF(10, 10, 30, 20), u"button"_qs, &log);
        panel->addSubview(button);
        auto* hidden = new Catcher(QRectF(0, 0, 50, 60), u"hidden"_qs, &log);
        hidden->hide();
        panel->addSubview(hidden);
        corner = new Catcher(QRectF(150, 150, 40, 40), u"corner"_qs, &log);
        content->addSubview(corner);
    }
    // A point of the content view (bottom-up) in the window's Qt coordinates.
    QPoint InWindow(const QPointF& point) const
    {
        return content->mapTo(&window, content->pointToQt(point)).toPoint();
    }
    QVView* HitAt(const QPointF& point) const
    {
        return content->hitTest(content->convertPointToSuperview(point));
    }

    QStringList log;
    QVWindow window;
    QVView* content;
    Catcher* low;
    FlippedView* panel;
    Catcher* button;
    Catcher* corner;
};
} // namespace

TEST(HitTesting, TheDeepestShownViewAtAPointAnswersTopmostFirst)
{
    Scene s;
    ASSERT_TRUE(TestSupport::ActivateForTest(&s.window));
    struct Case
    {
        const char* where;
        QPointF point; // in the content view, bottom-up
        QVView* expected;
    };
    const Case cases[] = {
        {"in the button, under the hidden view", {35, 65}, s.button},
        {"in the panel beside the button", {100, 50}, s.panel},
        {"the panel's top edge belongs to it", {50, 80}, s.panel},
        {"its bottom edge belongs to what is below", {50, 20}, s.low},
        {"the lower half", {5, 5}, s.low},
        {"the corner view", {160, 160}, s.corner},
        {"nothing but the content", {160, 120}, s.content},
        {"outside the window", {250, 50}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(s.HitAt(c.point), c.expected);
    }

    s.panel->setDisableHitTesting(true);
    EXPECT_EQ(s.HitAt({35, 65}), s.low);
    EXPECT_EQ(s.HitAt({100, 50}), s.low);
    s.corner->hide();
    EXPECT_EQ(s.HitAt({160, 160}), s.content);
}

TEST(HitTesting, APointOverAScrolledDocumentIsItsViewsToAnswer)
{
    QStringList log;
    QVWindow window(QRectF(100, 100, 200, 200));
    auto* scroll = new QVScrollView(QRectF(0, 0, 200, 100));
    window.contentView()->addSubview(scroll);
    auto* document = new FlippedView(QRectF(0, 0, 200, 1000));
    auto* deep = new Catcher(QRectF(0, 500, 200, 20), u"deep"_qs, &log);
    document->addSubview(deep);
    scroll->setDocumentView(document);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QVView* content = window.contentView();
    // The scroll view fills the content's lower half, so y 85 (bottom-up) is 15 points below
    // the top of the shown part: y 15 of the document, then y 505 once scrolled by 490.
    const QPointF nearTop = content->convertPointToSuperview({50, 85});
    EXPECT_EQ(content->hitTest(nearTop), document);
    scroll->scrollToPoint(QPointF(0, 490));
    EXPECT_EQ(content->hitTest(nearTop), deep);
    EXPECT_EQ(content->hitTest(content->convertPointToSuperview({50, 50})), document);
}

TEST(HitTesting, APressAndItsDragsAndReleaseGoToTheViewHit)
{
    Scene s;
    ASSERT_TRUE(TestSupport::ActivateForTest(&s.window));
    QWindow* handle = s.window.windowHandle();

    QTest::mousePress(handle, Qt::LeftButton, {}, s.InWindow({35, 65}));
    QTest::mouseMove(handle, s.InWindow({160, 160}));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, s.InWindow({160, 160}));
    EXPECT_EQ(s.log, (QStringList{u"button down"_qs, u"button dragged"_qs, u"button up"_qs}));

    // With the panel letting presses through, the same place is the lower half's.
    s.log.clear();
    s.panel->setDisableHitTesting(true);
    QTest::mouseClick(handle, Qt::LeftButton, {}, s.InWindow({35, 65}));
    EXPECT_EQ(s.log, (QStringList{u"low down"_qs, u"low up"_qs}));
}

TEST(HitTesting, CursorRectanglesShapeThePointerAndFollowTheView)
{
    QVWindow window(QRectF(100, 100, 200, 100));
    auto* view = new HandOnTheLeft(QRectF(0, 0, 100, 100));
    window.contentView()->addSubview(view);
    // A child without a cursor of its own shows its parent's.
    auto* child = new QVView(QRectF(10, 10, 20, 20));
    view->addSubview(child);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QWindow* handle = window.windowHandle();

    const auto shapeAfterMovingTo = [&](QPoint point)
    {
        QTest::mouseMove(handle, point);
        return ShapeAt(&window, point);
    };
    EXPECT_EQ(shapeAfterMovingTo({20, 80}), Qt::PointingHandCursor) << "over the child";
    EXPECT_EQ(shapeAfterMovingTo({45, 50}), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAfterMovingTo({70, 50}), Qt::ArrowCursor);
    EXPECT_EQ(shapeAfterMovingTo({150, 50}), Qt::ArrowCursor) << "off the view";
    EXPECT_EQ(view->resets, 1);

    // Twice as wide, the hand reaches twice as far once the rectangles are asked for again.
    view->setFrame(QRectF(0, 0, 200, 100));
    EXPECT_EQ(shapeAfterMovingTo({70, 50}), Qt::PointingHandCursor);
    EXPECT_EQ(view->resets, 2);
    EXPECT_EQ(shapeAfterMovingTo({150, 50}), Qt::ArrowCursor);

    view->hide();
    view->show();
    EXPECT_EQ(shapeAfterMovingTo({70, 50}), Qt::PointingHandCursor);
    EXPECT_EQ(view->resets, 3);
}
