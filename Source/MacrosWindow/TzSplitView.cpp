#include "MacrosWindow/TzSplitView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "Defines/QVPreferences.h"
#include "EditorKit/SplitViewDividers.h"
#include "HIFramework/QVEvent.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// The nearest whole point, halves away from zero: where a drag takes the mouse to be.
double MousePoint(double x)
{
    return std::round(x);
}

// The nearest whole point, halves up: where a resize puts a scaled divider.
double ScaledPoint(double x)
{
    return std::floor(x + 0.5);
}
} // namespace

TzSplitView::TzSplitView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

TzSplitView::~TzSplitView() = default;

void TzSplitView::CheckStructure() const
{
    QVAssertText(subviews().size() == 3, "[[self subviews] count] == 3");
}

double TzSplitView::myPositionOfDividerAt(int divider) const
{
    const QList<QVView*> columns = subviews();
    if (divider < 0 || divider > 1 || columns.size() <= divider)
    {
        QVAssertFailedValue("0 <= index and index <= 1", divider);
        return 0;
    }
    const QRectF frame = columns.at(divider)->frame();
    return frame.x() + frame.width();
}

double TzSplitView::minWidthOfSubviewAt(int column) const
{
    if (column < 0 || column > 2)
    {
        QVAssertFailedValue("0 <= index and index <= 2", column);
        return 0;
    }
    return kMinimumSizes[column];
}

double TzSplitView::constrainMinCoordinateOfSubviewAt(double proposed, int divider) const
{
    (void)proposed;
    const double t = dividerThickness();
    return divider == 0 ? kMinimumSizes[0] : t + kMinimumSizes[0] + kMinimumSizes[1];
}

double TzSplitView::constrainMaxCoordinateOfSubviewAt(double proposed, int divider) const
{
    (void)proposed;
    const double t = dividerThickness();
    const double W = Width();
    return divider == 0 ? W - kMinimumSizes[2] - t - kMinimumSizes[1] - t : W - kMinimumSizes[2] - t;
}

void TzSplitView::adjustActualSizes(double positions[2], int prefer) const
{
    const double t = dividerThickness();
    const double W = Width();
    double& p0 = positions[0];
    double& p1 = positions[1];
    // The order matters where the window is narrower than the three minimums: the upper limits
    // win over the lower ones.
    p0 = std::max(p0, kMinimumSizes[0]);
    p1 = std::max(p1, t + kMinimumSizes[0] + kMinimumSizes[1]);
    p1 = std::min(p1, W - kMinimumSizes[2] - t);
    p0 = std::min(p0, W - kMinimumSizes[2] - t - kMinimumSizes[1] - t);
    if (p0 + t + kMinimumSizes[1] > p1)
    {
        if (prefer == 1)
            p1 = p0 + t + kMinimumSizes[1];
        else
            p0 = p1 - t - kMinimumSizes[1];
    }
}

void TzSplitView::setPositionOfDividerAtIndex(double position, int divider)
{
    const QList<QVView*> columns = subviews();
    if (divider < 0 || divider > 1 || columns.size() < divider + 2)
    {
        QVAssertFailedValue("0 <= index and index <= 1", divider);
        return;
    }
    QVView* left = columns.at(divider);
    QVView* right = columns.at(divider + 1);
    const QRectF leftFrame = left->frame();
    const QRectF rightFrame = right->frame();
    const double rightEdge = rightFrame.x() + rightFrame.width();
    const double x = position + dividerThickness();
    left->setFrame(QRectF(leftFrame.x(), leftFrame.y(), std::max(0.0, position - leftFrame.x()), leftFrame.height()));
    right->setFrame(QRectF(x, rightFrame.y(), std::max(0.0, rightEdge - x), rightFrame.height()));
    update();
    if (mController)
        mController->splitViewDidResizeSubviews();
}

void TzSplitView::PlaceBoth(const double positions[2])
{
    setPositionOfDividerAtIndex(positions[0], 0);
    setPositionOfDividerAtIndex(positions[1], 1);
}

void TzSplitView::setDivider(int divider, double position)
{
    double positions[2] = {myPositionOfDividerAt(0), myPositionOfDividerAt(1)};
    const int d = divider == 0 ? 0 : 1;
    positions[d] = position;
    adjustActualSizes(positions, d == 0 ? 1 : 0);
    PlaceBoth(positions);
}

void TzSplitView::setDividerPositions0(double position0, double position1)
{
    const double t = dividerThickness();
    setPositionOfDividerAtIndex(kMinimumSizes[0], 0);
    if (position1 >= t + kMinimumSizes[0] + kMinimumSizes[1] && position1 <= Width() - kMinimumSizes[2] &&
        position0 >= kMinimumSizes[0] && position0 <= position1 - t - kMinimumSizes[1])
    {
        setPositionOfDividerAtIndex(position1, 1);
        setPositionOfDividerAtIndex(position0, 0);
    }
}

QVariantList TzSplitView::dividerPositionsSettings() const
{
    return {QVariant(myPositionOfDividerAt(0)), QVariant(myPositionOfDividerAt(1))};
}

void TzSplitView::restoreDividerPositionsFromSettings(const QVariant& settings)
{
    const std::optional<QVariantList> list = PlistArray(settings);
    if (!list || list->size() != 2)
        return;
    // Numbers only: a text or a flag that happens to convert is not a saved position.
    const std::optional<double> position0 = PlistReal(list->at(0));
    const std::optional<double> position1 = PlistReal(list->at(1));
    if (!position0 || !position1)
        return;
    setDividerPositions0(float(*position0), float(*position1));
}

void TzSplitView::restoreDividerPositions(const QString& key)
{
    restoreDividerPositionsFromSettings(QVPreferences::ReadOwnDomain(key));
}

void TzSplitView::handleResizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    CheckStructure();
    const QList<QVView*> columns = subviews();
    if (columns.size() < 3)
        return;
    const double t = dividerThickness();
    const double p0 = myPositionOfDividerAt(0);
    const double p1 = myPositionOfDividerAt(1);
    const double newW = Width() - 2 * t;
    const double oldW = oldSize.width() - 2 * t;
    double q[2] = {p0, p1};
    if (oldW > 0)
    {
        q[0] = ScaledPoint(p0 * newW / oldW);
        q[1] = ScaledPoint(t + (p1 - t) * newW / oldW);
    }
    adjustActualSizes(q, 0);
    const QRectF B = bounds();
    const double width1 = q[1] - q[0] - t;
    columns.at(0)->setFrame(QRectF(0, B.y(), q[0], B.height()));
    columns.at(1)->setFrame(QRectF(q[0] + t, B.y(), width1, B.height()));
    const QRectF column1 = columns.at(1)->frame();
    columns.at(2)->setFrame(QRectF(column1.x() + column1.width() + t, B.y(), newW - q[0] - width1, B.height()));
    update();
    if (mController)
        mController->splitViewDidResizeSubviews();
}

void TzSplitView::resizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    if (mController && subviews().size() == 3)
        mController->splitViewResizeSubviewsWithOldSize(oldSize);
    else
        QVView::resizeSubviewsWithOldSize(oldSize);
}

TzSplitViewProtocol* TzSplitView::protocolDelegate() const
{
    return mController ? mController->delegate() : nullptr;
}

void TzSplitView::doubleClickOfDivider(int divider)
{
    if (divider != 0 && divider != 1)
    {
        QVAssertFailedValue("divider == 0 or divider == 1", divider);
        divider = 1;
    }
    const double t = dividerThickness();
    const double p0 = myPositionOfDividerAt(0);
    const double p1 = myPositionOfDividerAt(1);
    const double ideal = mController ? mController->tzsplitViewIdealWidthOfSubviewAt(divider) : 0;
    const double w = std::max(kMinimumSizes[divider], ideal);
    double positions[2];
    if (divider == 0)
    {
        // The macros column keeps its width.
        positions[0] = w;
        positions[1] = p1 + (w - p0);
        adjustActualSizes(positions, 1);
    }
    else
    {
        positions[0] = p0;
        positions[1] = p0 + t + w;
        adjustActualSizes(positions, 0);
    }
    PlaceBoth(positions);
}

int TzSplitView::DividerNear(double x) const
{
    if (subviews().size() < 3)
        return -1;
    for (int divider = 0; divider < 2; ++divider)
        if (std::abs(x - myPositionOfDividerAt(divider)) < kGrabDistance)
            return divider;
    return -1;
}

QVView* TzSplitView::hitTest(const QPointF& point)
{
    QVView* hit = QVView::hitTest(point);
    if (hit && DividerNear(point.x() - frame().x()) >= 0)
        return this;
    return hit;
}

void TzSplitView::resetCursorRects()
{
    if (subviews().size() < 3)
        return;
    const double height = bounds().height();
    for (int divider = 0; divider < 2; ++divider)
    {
        const double at = myPositionOfDividerAt(divider);
        addCursorRect(QRectF(at - kGrabDistance + 1, 0, 2 * kGrabDistance - 1, height), QCursor(Qt::SplitHCursor));
    }
}

void TzSplitView::mouseDown(const QVMouseEvent& event)
{
    i_gotMouseDown = true;
    if (event.clickCount() == 1)
        i_didDrag = false;
    i_desired[0] = myPositionOfDividerAt(0);
    i_desired[1] = myPositionOfDividerAt(1);
    const double x = convertPointFromWindow(event.locationInWindow()).x();
    i_draggedDivider = DividerNear(x);
    if (i_draggedDivider < 0)
        return;
    i_dragOffset = MousePoint(x) - myPositionOfDividerAt(int(i_draggedDivider));
}

void TzSplitView::mouseDragged(const QVMouseEvent& event)
{
    if (!i_gotMouseDown || i_draggedDivider < 0)
        return;
    i_didDrag = true;
    const double t = dividerThickness();
    QVAssertText(kMinimumSizes[0] + t + kMinimumSizes[1] + t + kMinimumSizes[2] < Width(),
                 "150 + t + 185 + t + 470 < width");
    const int d = int(i_draggedDivider);
    const double x = convertPointFromWindow(event.locationInWindow()).x();
    i_desired[d] = MousePoint(x) - i_dragOffset;
    // The wish stays as asked, so a divider pushed aside returns as the drag comes back.
    double positions[2] = {i_desired[0], i_desired[1]};
    adjustActualSizes(positions, d == 0 ? 1 : 0);
    PlaceBoth(positions);
}

void TzSplitView::mouseUp(const QVMouseEvent& event)
{
    i_gotMouseDown = false;
    if (i_draggedDivider >= 0 && !i_didDrag && event.clickCount() == 2)
        doubleClickOfDivider(int(i_draggedDivider));
    i_draggedDivider = -1;
}

bool TzSplitView::paintsDividers() const
{
    const QWidget* top = window();
    return top && top->property("texturedBackground").toBool();
}

void TzSplitView::paintEvent(QPaintEvent* event)
{
    QVView::paintEvent(event);
    if (!paintsDividers())
        return;
    QPainter painter(this);
    qvr::qvr_drawDividers(this, painter);
}

TzSplitViewController::TzSplitViewController(TzSplitView* splitView, TzSplitViewProtocol* delegate)
    : mSplitView(splitView), mDelegate(delegate)
{
    if (splitView)
        splitView->setSplitViewController(this);
}

TzSplitViewController::~TzSplitViewController()
{
    if (mSplitView && mSplitView->splitViewController() == this)
        mSplitView->setSplitViewController(nullptr);
}

double TzSplitViewController::splitViewConstrainMinCoordinate(double proposed, int divider) const
{
    return mSplitView ? mSplitView->constrainMinCoordinateOfSubviewAt(proposed, divider) : proposed;
}

double TzSplitViewController::splitViewConstrainMaxCoordinate(double proposed, int divider) const
{
    return mSplitView ? mSplitView->constrainMaxCoordinateOfSubviewAt(proposed, divider) : proposed;
}

void TzSplitViewController::splitViewResizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    if (mSplitView)
        mSplitView->handleResizeSubviewsWithOldSize(oldSize);
}

double TzSplitViewController::tzsplitViewIdealWidthOfSubviewAt(int column)
{
    QVAssertText(mDelegate, "i_delegate");
    return mDelegate && mSplitView ? mDelegate->tzsplitViewIdealWidthOfSubviewAt(mSplitView, column) : 0;
}

void TzSplitViewController::splitViewDidResizeSubviews()
{
    if (mDelegate && mSplitView)
        mDelegate->splitViewDidResizeSubviews(mSplitView);
}
