#include "HIFramework/QVScrollView.h"

#include <cmath>

#include <QScrollArea>
#include <QScrollBar>

QVScrollView::QVScrollView(const QRectF& frame, QWidget* parent) : QVView(frame, parent), mArea(new QScrollArea(this))
{
    mArea->setFrameShape(QFrame::NoFrame);
    mArea->setWidgetResizable(false);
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
