#include "HIFramework/QVScrollView.h"

#include <cmath>

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace
{
QVScrollView::ScrollWheelHook gScrollWheelHook;

// Qt's scroll area with the wheel going through the hook first.
class QVScrollViewArea : public QScrollArea
{
public:
    QVScrollViewArea(QVScrollView* view) : QScrollArea(view), mView(view) {}
    void PlatformWheel(QWheelEvent* event) { QScrollArea::wheelEvent(event); }

protected:
    void wheelEvent(QWheelEvent* event) override { mView->scrollWheel(event); }

private:
    QVScrollView* mView;
};
} // namespace

void QVScrollView::SetScrollWheelHook(ScrollWheelHook hook)
{
    gScrollWheelHook = std::move(hook);
}

void QVScrollView::scrollWheel(QWheelEvent* event)
{
    auto* area = static_cast<QVScrollViewArea*>(mArea);
    if (!gScrollWheelHook)
    {
        area->PlatformWheel(event);
        return;
    }
    gScrollWheelHook(this, event, [area, event] { area->PlatformWheel(event); });
}

double QVScrollView::verticalScrollerValue() const
{
    const QScrollBar* bar = mArea->verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    return range > 0 ? double(bar->value() - bar->minimum()) / range : 0;
}

double QVScrollView::contentViewHeight() const
{
    return mArea->viewport()->height();
}

double QVScrollView::verticalScrollerWidth() const
{
    return mVertical ? mArea->verticalScrollBar()->sizeHint().width() : 0;
}

QVScrollView::QVScrollView(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent), mArea(new QVScrollViewArea(this))
{
    mArea->setFrameShape(QFrame::NoFrame);
    mArea->setWidgetResizable(false);
    // The document takes the keys (a list, a pane's fields); the area around it is no stop of
    // its own for Tab or a reader.
    mArea->setFocusPolicy(Qt::NoFocus);
    mArea->setGeometry(rect());
    UpdateScrollers();
}

QVScrollView::~QVScrollView() = default;

void QVScrollView::setDocumentView(QVView* view)
{
    if (view == mDocumentView)
        return;
    if (mDocumentView)
        delete mArea->takeWidget();
    mDocumentView = view;
    if (!view)
        return;
    const QRectF frame = view->frame();
    view->mKeepsFrameWhenMoved = true;
    mArea->setWidget(view);
    // The viewport is top-down; the document's frame stays as it was given.
    view->setFrame(frame);
    view->show();
}

QVView* QVScrollView::hitTest(const QPointF& point)
{
    QVView* hit = QVView::hitTest(point);
    if (hit != this || !mDocumentView)
        return hit;
    // The document sits inside Qt's scroll area, not among the subviews: go there through Qt's
    // coordinates, where the scroll position is.
    const QWidget* viewport = mArea->viewport();
    const QPointF inViewport = viewport->mapFrom(this, pointToQt(convertPointFromSuperview(point)));
    if (!QRectF(viewport->rect()).contains(inViewport))
        return this;
    const QPointF inDocument = mDocumentView->OwnPointFromQt(mDocumentView->mapFrom(viewport, inViewport));
    if (QVView* inside = mDocumentView->hitTest(mDocumentView->convertPointToSuperview(inDocument)))
        return inside;
    return this;
}

QRectF QVScrollView::documentVisibleRect() const
{
    return mDocumentView ? mDocumentView->visibleRect() : QRectF();
}

void QVScrollView::scrollToPoint(const QPointF& point)
{
    if (!mDocumentView)
        return;
    // The point is the shown part's origin in the document's coordinates; Qt counts from the top.
    const QPointF top = mDocumentView->isFlipped()
                            ? point
                            : QPointF(point.x(), mDocumentView->frame().height() - point.y() -
                                                     mArea->viewport()->height());
    mArea->horizontalScrollBar()->setValue(int(std::lround(top.x())));
    mArea->verticalScrollBar()->setValue(int(std::lround(top.y())));
}

void QVScrollView::pageUp(QObject*)
{
    mArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
}

void QVScrollView::pageDown(QObject*)
{
    mArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void QVScrollView::setHasVerticalScroller(bool has)
{
    mVertical = has;
    UpdateScrollers();
}

void QVScrollView::setHasHorizontalScroller(bool has)
{
    mHorizontal = has;
    UpdateScrollers();
}

void QVScrollView::setAutohidesScrollers(bool autohides)
{
    mAutohides = autohides;
    UpdateScrollers();
}

bool QVScrollView::verticalScrollerIsHidden() const
{
    return mArea->verticalScrollBar()->isHidden();
}

void QVScrollView::setLineScroll(double points)
{
    mLineScroll = points;
    UpdateScrollers();
}

void QVScrollView::UpdateScrollers()
{
    const auto policy = [&](bool has) {
        return !has ? Qt::ScrollBarAlwaysOff : mAutohides ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    };
    mArea->setVerticalScrollBarPolicy(policy(mVertical));
    mArea->setHorizontalScrollBarPolicy(policy(mHorizontal));
    const int step = std::max(1, int(std::lround(mLineScroll)));
    mArea->verticalScrollBar()->setSingleStep(step);
    mArea->horizontalScrollBar()->setSingleStep(step);
}

void QVScrollView::resizeEvent(QResizeEvent* event)
{
    QVView::resizeEvent(event);
    mArea->setGeometry(rect());
}
