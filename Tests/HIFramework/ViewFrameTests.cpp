// Frames are kept in the superview's coordinates, bottom-up unless the superview is flipped, and
// the autoresizing mask moves and sizes a view when its superview changes size.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QRect>
#include <QToolBar>

#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"

namespace
{
class FlippedView : public QVView
{
public:
    using QVView::QVView;
    bool isFlipped() const override { return true; }
};

std::string DescribeInViewFrame(const QRectF& rect)
{
    return "(" + std::to_string(rect.x()) + ", " + std::to_string(rect.y()) + ", " + std::to_string(rect.width()) +
           ", " + std::to_string(rect.height()) + ")";
}
} // namespace

TEST(ViewFrame, NestedFlippedAndUnflippedViewsPlaceTheirWidgetsThroughEachSuperview)
{
    QVWindow window(QRectF(50, 60, 400, 300));
    QVView* content = window.contentView(); // bottom-up, 400 × 300
    auto* a = new FlippedView(QRectF(10, 20, 200, 100));
    content->addSubview(a);
    auto* b = new QVView(QRectF(5, 10, 80, 40));
    a->addSubview(b);
    auto* c = new FlippedView(QRectF(4, 6, 20, 10));
    b->addSubview(c);

    EXPECT_EQ(content->frame(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(a->geometry(), QRect(10, 300 - 120, 200, 100)); // 20 from the content's bottom
    EXPECT_EQ(b->geometry(), QRect(5, 10, 80, 40));           // 10 from a's top
    EXPECT_EQ(c->geometry(), QRect(4, 40 - 16, 20, 10));      // 6 from b's bottom
    EXPECT_EQ(c->mapTo(&window, QPoint(0, 0)), QPoint(19, 214));
    EXPECT_EQ(c->frame(), QRectF(4, 6, 20, 10));
    EXPECT_EQ(c->bounds(), QRectF(0, 0, 20, 10));

    // The window-content point of c's origin: bottom-up, c's own origin is its top-left in Qt.
    EXPECT_EQ(c->convertPointToWindow(QPointF(0, 0)), QPointF(19, 300 - 214));
    EXPECT_EQ(b->convertPointToWindow(QPointF(0, 0)), QPointF(15, 300 - 230));
    EXPECT_EQ(b->convertPointFromWindow(QPointF(15, 70)), QPointF(0, 0));

    // A window that grows keeps a bottom-up child's distance to the bottom.
    window.setFrame(QRectF(50, 20, 400, 340));
    EXPECT_EQ(content->frame(), QRectF(0, 0, 400, 340));
    EXPECT_EQ(a->frame(), QRectF(10, 20, 200, 100));
    EXPECT_EQ(a->geometry(), QRect(10, 340 - 120, 200, 100));
}

TEST(ViewFrame, AWidgetMovedByQtReportsItsFrameInTheSuperviewsCoordinates)
{
    QVView parent(QRectF(0, 0, 200, 100));
    auto* child = new QVView(QRectF(), &parent);
    child->setGeometry(30, 10, 50, 20);
    EXPECT_EQ(child->frame(), QRectF(30, 100 - 30, 50, 20));
}

// A view that, once resized with its superview, lines a sibling up with itself, reading the
// sibling's frame as a window's controller does when its split view changes size.
class LiningUpView : public QVView
{
public:
    using QVView::QVView;
    QVView* sibling = nullptr;
    void resizeWithOldSuperviewSize(const QSizeF& oldSize) override
    {
        QVView::resizeWithOldSuperviewSize(oldSize);
        if (sibling)
            sibling->setFrameOrigin(QPointF(frame().x() + 10, sibling->frame().y()));
    }
};

TEST(ViewFrame, AFrameReadWhileTheSuperviewResizesIsTheOneItKeeps)
{
    // A strip along the bottom of a window's content, read and moved while the content shrinks
    // for a menu bar: it stays along the bottom, where a click on it lands.
    for (const bool shown : {false, true})
    {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        QVWindow window(QRectF(50, 60, 400, 300));
        QVView* content = window.contentView();
        auto* column = new LiningUpView(QRectF(0, 40, 400, 260));
        column->setAutoresizingMask(QVView::WidthSizable | QVView::HeightSizable);
        content->addSubview(column);
        auto* strip = new QVView(QRectF(0, 0, 400, 30));
        content->addSubview(strip);
        column->sibling = strip;
        if (shown)
            window.show();
        content->setFrame(QRectF(0, 0, 400, 280));
        EXPECT_EQ(strip->frame(), QRectF(10, 0, 400, 30));
        EXPECT_EQ(strip->geometry(), QRect(10, 250, 400, 30));
        EXPECT_EQ(column->geometry(), QRect(0, 0, 400, 240));
    }
}

struct MaskCase
{
    uint32_t mask;
    bool flippedSuperview;
    QRectF expected; // after the superview grows from 200 × 100 to 300 × 160
};

class AutoresizingMask : public ::testing::TestWithParam<MaskCase>
{
};

// A child at (20, 10, 50, 30) in a 200 × 100 superview: margins 20 and 130 across, 10 and 60 up.
TEST_P(AutoresizingMask, MovesAndSizesTheViewWhenTheSuperviewGrows)
{
    const MaskCase& c = GetParam();
    std::unique_ptr<QVView> superview(c.flippedSuperview ? new FlippedView(QRectF(0, 0, 200, 100))
                                                         : new QVView(QRectF(0, 0, 200, 100)));
    auto* child = new QVView(QRectF(20, 10, 50, 30));
    child->setAutoresizingMask(c.mask);
    superview->addSubview(child);
    superview->setFrameSize(QSizeF(300, 160));

    SCOPED_TRACE("mask " + std::to_string(c.mask) + (c.flippedSuperview ? " flipped" : " unflipped"));
    EXPECT_EQ(child->frame(), c.expected) << DescribeInViewFrame(child->frame());
    // The Qt geometry follows the frame through the superview's flip.
    const double qtY = c.flippedSuperview ? c.expected.y() : 160 - (c.expected.y() + c.expected.height());
    EXPECT_EQ(child->geometry(), QRectF(c.expected.x(), qtY, c.expected.width(), c.expected.height()).toRect());

    // Shrinking back restores the frame: the shares follow the parts' lengths both ways.
    superview->setFrameSize(QSizeF(200, 100));
    EXPECT_NEAR(child->frame().x(), 20, 1e-9);
    EXPECT_NEAR(child->frame().y(), 10, 1e-9);
    EXPECT_NEAR(child->frame().width(), 50, 1e-9);
    EXPECT_NEAR(child->frame().height(), 30, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    EachMask, AutoresizingMask,
    ::testing::Values(
        // Nothing flexible: the frame stays (so an unflipped superview keeps the bottom margin).
        MaskCase{QVView::NotSizable, false, QRectF(20, 10, 50, 30)},
        MaskCase{QVView::NotSizable, true, QRectF(20, 10, 50, 30)},
        // One flexible part takes the whole change.
        MaskCase{QVView::MinXMargin, false, QRectF(120, 10, 50, 30)},
        MaskCase{QVView::WidthSizable, false, QRectF(20, 10, 150, 30)},
        MaskCase{QVView::MaxXMargin, false, QRectF(20, 10, 50, 30)},
        MaskCase{QVView::MinYMargin, false, QRectF(20, 70, 50, 30)},
        MaskCase{QVView::HeightSizable, false, QRectF(20, 10, 50, 90)},
        MaskCase{QVView::MaxYMargin, false, QRectF(20, 10, 50, 30)},
        // In a flipped superview the minimum-y margin is the top one.
        MaskCase{QVView::MinYMargin, true, QRectF(20, 70, 50, 30)},
        MaskCase{QVView::MaxYMargin, true, QRectF(20, 10, 50, 30)},
        MaskCase{QVView::HeightSizable, true, QRectF(20, 10, 50, 90)},
        // Several flexible parts share the change by their lengths: 20 : 50 : 130 across,
        // 10 : 30 : 60 up.
        MaskCase{QVView::MinXMargin | QVView::MaxXMargin, false, QRectF(20 + 100 * 20.0 / 150, 10, 50, 30)},
        MaskCase{QVView::MinXMargin | QVView::WidthSizable | QVView::MaxXMargin, false,
                 QRectF(30, 10, 75, 30)},
        MaskCase{QVView::WidthSizable | QVView::MinYMargin | QVView::HeightSizable | QVView::MaxYMargin, true,
                 QRectF(20, 16, 150, 48)},
        MaskCase{QVView::MinYMargin | QVView::MaxYMargin, false, QRectF(20, 10 + 60 * 10.0 / 70, 50, 30)}));

TEST(ViewFrame, VisibleRectIsClippedBySuperviewsAndEmptyWhenHidden)
{
    QVView root(QRectF(0, 0, 100, 100));
    auto* middle = new FlippedView(QRectF(50, 50, 100, 100)); // only its lower-left 50 × 50 shows
    root.addSubview(middle);
    auto* leaf = new QVView(QRectF(10, 10, 60, 60)); // in middle's top-down space
    middle->addSubview(leaf);
    // Within root, middle's Qt rect is (50, -50, 100, 100); its visible part is its Qt rows
    // 50..100 and columns 0..50.
    EXPECT_EQ(middle->visibleRect(), QRectF(0, 50, 50, 50));
    // leaf: Qt (10, 10, 60, 60) inside middle; visible where middle's visible part is.
    EXPECT_EQ(leaf->visibleRect(), QRectF(0, 0, 40, 20));
    middle->hide();
    EXPECT_TRUE(leaf->visibleRect().isEmpty());
}

TEST(WindowFrame, FramesCountFromTheBottomOfThePrimaryScreen)
{
    const double screenHeight = QVWindow::ScreenRectFromQt(QRect(0, 0, 10, 0)).y();
    ASSERT_GT(screenHeight, 300);
    QVWindow window(QRectF(100, 50, 300, 200));
    // The window's bottom edge is 50 above the screen's bottom, so Qt's top is 250 below its top.
    EXPECT_EQ(window.geometry(), QRect(100, int(screenHeight) - 250, 300, 200));
    EXPECT_EQ(window.frame(), QRectF(100, 50, 300, 200));
    window.setFrame(QRectF(120, 0, 320, 240));
    EXPECT_EQ(window.geometry(), QRect(120, int(screenHeight) - 240, 320, 240));
    EXPECT_EQ(window.contentView()->frame(), QRectF(0, 0, 320, 240));
}

TEST(WindowFrame, TheContentLiesBelowTheMenuBarAndToolbar)
{
    QVWindow window(QRectF(100, 50, 300, 200));
    auto* menuBar = new QMenuBar;
    menuBar->addMenu(QStringLiteral("File"));
    window.setMenuBar(menuBar);
    auto* toolbar = new QToolBar;
    toolbar->addAction(QStringLiteral("Show"));
    window.setToolbar(toolbar);
    const int menu = window.menuBar()->sizeHint().height();
    const int bars = menu + window.toolbar()->sizeHint().height();
    ASSERT_GT(menu, 0);
    ASSERT_GT(bars, menu);
    EXPECT_EQ(window.menuBar()->geometry(), QRect(0, 0, 300, menu));
    EXPECT_EQ(window.toolbar()->geometry().top(), menu);
    EXPECT_EQ(window.contentView()->geometry(), QRect(0, bars, 300, 200 - bars));
    // A view along the top of the content shows whole, under the bars.
    auto* top = new QVView(QRectF(0, 200 - bars - 30, 300, 30));
    window.contentView()->addSubview(top);
    EXPECT_EQ(top->mapTo(&window, QPoint(0, 0)), QPoint(0, bars));
    window.setFrame(QRectF(100, 50, 320, 240));
    EXPECT_EQ(window.contentView()->geometry(), QRect(0, bars, 320, 240 - bars));
}
