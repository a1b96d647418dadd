#include "HIFramework/QVView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSet>
#include <QWindow>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVScrollView.h"

namespace
{
// Consecutive presses of one button close in time and place count as one multiple click.
struct ClickState
{
    quint64 timestamp = 0;
    QPointF globalPosition;
    Qt::MouseButton button = Qt::NoButton;
    int count = 0;
    bool pressed = false; // a press was delivered and its release has not come yet
};
ClickState gClicks;

int CountClick(const QMouseEvent& event)
{
    const QPointF delta = event.globalPosition() - gClicks.globalPosition;
    const bool again = event.button() == gClicks.button && gClicks.count > 0 &&
                       event.timestamp() - gClicks.timestamp <= quint64(QApplication::doubleClickInterval()) &&
                       delta.manhattanLength() <= QApplication::startDragDistance();
    gClicks = {event.timestamp(), event.globalPosition(), event.button(), again ? gClicks.count + 1 : 1, true};
    return gClicks.count;
}

// Shares a size change among the flexible parts of one axis (leading margin, size, trailing
// margin) in proportion to their current lengths, or evenly when those are all zero.
void Distribute(double change, bool flexLead, double& lead, bool flexSize, double& size, bool flexTrail, double trail)
{
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || change == 0)
        return;
    const double total = (flexLead ? std::max(lead, 0.0) : 0) + (flexSize ? std::max(size, 0.0) : 0) +
                         (flexTrail ? std::max(trail, 0.0) : 0);
    const auto share = [&](double part) { return total > 0 ? change * std::max(part, 0.0) / total : change / count; };
    const double leadShare = flexLead ? share(lead) : 0;
    const double sizeShare = flexSize ? share(size) : 0;
    lead += leadShare;
    size = std::max(0.0, size + sizeShare);
}

double HeightOf(const QWidget* widget)
{
    if (const auto* view = qobject_cast<const QVView*>(widget))
        return view->bounds().height();
    return widget->height();
}

bool IsUnit(double factor)
{
    return std::abs(factor - 1) < 1e-9;
}

// What a scaled view shows over its subviews: each of them drawn at the view's scale, in its
// place in the view's units, over the view's own drawing. The subviews themselves stay laid out
// at full size underneath, clipped by the view's smaller frame.
class ScaledContent final : public QWidget
{
public:
    explicit ScaledContent(QVView* view) : QWidget(view), mView(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(view->rect());
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), mView->palette().window());
        mView->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
        const QSizeF scale = mView->unitSquareScale();
        painter.scale(scale.width(), scale.height());
        for (QObject* child : mView->children())
        {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget == this || widget->isWindow() || widget->isHidden())
                continue;
            widget->render(&painter, widget->pos(), QRegion(), QWidget::DrawChildren);
        }
    }

private:
    QVView* mView;
};

// Gives the pointer the shape of the cursor rectangle under it. Qt hands every pointer movement
// to the window first, whether or not a widget tracks the mouse, so a filter on each window that
// shows views sees them all; the cursor is set on the view whose rectangle holds the pointer,
// and Qt shows it over that view's descendants that have no cursor of their own.
class CursorRectTracker final : public QObject
{
public:
    static CursorRectTracker& Shared()
    {
        static CursorRectTracker* tracker = new CursorRectTracker;
        return *tracker;
    }

    void Watch(QWindow* window)
    {
        if (!window || mWatched.contains(window))
            return;
        mWatched.insert(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { mWatched.remove(window); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Leave)
            Clear();
        else if (type == QEvent::MouseMove)
            Update(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event)->globalPosition());
        return false;
    }

private:
    void Update(QWindow* window, const QPointF& global)
    {
        QWidget* top = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
            {
                top = widget;
                break;
            }
        if (!top)
            return Clear();
        QWidget* under = top->childAt(top->mapFromGlobal(global).toPoint());
        for (QWidget* widget = under ? under : top; widget; widget = widget->parentWidget())
        {
            if (auto* view = qobject_cast<QVView*>(widget))
            {
                if (const QCursor* cursor = view->cursorAt(view->pointFromQt(view->mapFromGlobal(global))))
                    return Show(view, *cursor);
            }
            if (widget->isWindow())
                break;
        }
        Clear();
    }

    void Show(QVView* view, const QCursor& cursor)
    {
        if (mView != view)
        {
            Clear();
            mView = view;
            mHadCursor = view->testAttribute(Qt::WA_SetCursor);
            if (mHadCursor)
                mPrevious = view->cursor();
        }
        if (mShown && cursor.shape() != Qt::BitmapCursor && mShown->shape() == cursor.shape())
            return;
        mShown = cursor;
        view->setCursor(cursor);
    }

    void Clear()
    {
        if (mView)
        {
            if (mHadCursor)
                mView->setCursor(mPrevious);
            else
                mView->unsetCursor();
        }
        mView = nullptr;
        mShown.reset();
    }

    QSet<QWindow*> mWatched;
    QPointer<QVView> mView;
    bool mHadCursor = false;
    QCursor mPrevious;
    std::optional<QCursor> mShown;
};
} // namespace

namespace qvr
{
bool isFlipped(const QWidget* widget)
{
    const auto* view = qobject_cast<const QVView*>(widget);
    return !view || view->isFlipped();
}
} // namespace qvr

QVView::QVView(const QRectF& frame, QWidget* parent) : QWidget(parent), QVResponder(this)
{
    setFrame(frame);
}

QVView::~QVView() = default;

QRect QVView::QtGeometryFor(const QRectF& frame) const
{
    double y = frame.y();
    if (const QWidget* parent = parentWidget(); parent && !qvr::isFlipped(parent))
        y = HeightOf(parent) - (frame.y() + frame.height());
    const int left = int(std::lround(frame.x()));
    const int top = int(std::lround(y));
    return QRect(left, top, int(std::lround(frame.x() + frame.width())) - left,
                 int(std::lround(y + frame.height())) - top);
}

void QVView::PlaceInSuperview()
{
    if (mPlacementDeferred)
        return;
    mPlacing = true;
    setGeometry(QtGeometryFor(mFrame));
    mPlacing = false;
}

QRectF QVView::bounds() const
{
    return QRectF(QPointF(), QSizeF(mFrame.width() / mScale.width(), mFrame.height() / mScale.height()));
}

void QVView::scaleUnitSquareToSize(const QSizeF& size)
{
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height()))
        return;
    double width = mScale.width() * size.width();
    double height = mScale.height() * size.height();
    // A scale undone by its inverse is exactly 1 again, so the view goes back to drawing itself.
    if (IsUnit(width))
        width = 1;
    if (IsUnit(height))
        height = 1;
    mScale = QSizeF(width, height);
    // Subviews keep their frames in the view's units; bottom-up ones follow the bounds' height.
    for (QVView* subview : subviews())
        subview->PlaceInSuperview();
    UpdateScaledContent();
}

QSizeF QVView::convertSizeFromWindow(const QSizeF& size) const
{
    double width = size.width(), height = size.height();
    for (const QVView* view = this; view; view = view->superview())
    {
        width /= view->mScale.width();
        height /= view->mScale.height();
    }
    return QSizeF(width, height);
}

void QVView::UpdateScaledContent()
{
    const bool scaled = mScale != QSizeF(1, 1);
    if (!scaled)
    {
        delete mScaledContent;
        mScaledContent = nullptr;
        return;
    }
    if (!mScaledContent)
        mScaledContent = new ScaledContent(this);
    mScaledContent->setGeometry(rect());
    mScaledContent->raise();
    mScaledContent->update();
}

void QVView::setFrame(const QRectF& frame)
{
    const QSizeF oldSize = bounds().size();
    if (frame != mFrame)
        mCursorRectsValid = false;
    mFrame = frame;
    PlaceInSuperview();
    if (oldSize != bounds().size())
        AfterSizeChange(oldSize);
}

void QVView::AfterSizeChange(const QSizeF& oldSize)
{
    if (mScaledContent)
        UpdateScaledContent();
    // A subview's frame read meanwhile (a controller lining views up as one of them resizes) is
    // the one it keeps, not one worked out from its widget's place under the old size.
    const QScopedValueRollback resizing(mResizingSubviews, true);
    if (mAutoresizesSubviews)
        resizeSubviewsWithOldSize(oldSize);
    else if (!isFlipped())
        for (QVView* subview : subviews())
            subview->PlaceInSuperview(); // they keep their distance to the bottom
}

void QVView::resizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    // A view may hold thousands of subviews (a list's rows): walk them without copying the list.
    const QObjectList& children = this->children();
    for (qsizetype i = 0; i < children.size(); ++i)
        if (auto* subview = qobject_cast<QVView*>(children.at(i)))
            subview->resizeWithOldSuperviewSize(oldSize);
}

void QVView::resizeWithOldSuperviewSize(const QSizeF& oldSize)
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    const auto* superview = qobject_cast<const QVView*>(parent);
    // Fixed margins and size keep the frame, and in a flipped superview the Qt position as well:
    // a pane that grows by a row walks every one of its views.
    if (!(mAutoresizingMask & (MinXMargin | WidthSizable | MaxXMargin | MinYMargin | HeightSizable | MaxYMargin)) &&
        (!superview || superview->isFlipped()))
        return;
    const QSizeF newSize = superview ? superview->bounds().size() : QSizeF(parent->size());
    double x = mFrame.x(), width = mFrame.width(), y = mFrame.y(), height = mFrame.height();
    Distribute(newSize.width() - oldSize.width(), mAutoresizingMask & MinXMargin, x, mAutoresizingMask & WidthSizable,
               width, mAutoresizingMask & MaxXMargin, oldSize.width() - (x + width));
    Distribute(newSize.height() - oldSize.height(), mAutoresizingMask & MinYMargin, y,
               mAutoresizingMask & HeightSizable, height, mAutoresizingMask & MaxYMargin,
               oldSize.height() - (y + height));
    // Placed again even when unchanged: in a bottom-up superview the Qt position follows its height.
    const QRectF frame(x, y, width, height);
    if (frame == mFrame && qvr::isFlipped(parent))
        return;
    setFrame(frame);
}

QRectF QVView::FrameForQtGeometry(const QRect& geometry) const
{
    if (mKeepsFrameWhenMoved)
        return QRectF(mFrame.topLeft(), QSizeF(geometry.size()));
    double y = geometry.y();
    if (const QWidget* parent = parentWidget(); parent && !qvr::isFlipped(parent))
        y = HeightOf(parent) - (geometry.y() + geometry.height());
    return QRectF(geometry.x(), y, geometry.width(), geometry.height());
}

void QVView::setPlacementDeferred(bool deferred)
{
    if (mPlacementDeferred == deferred)
        return;
    mPlacementDeferred = deferred;
    if (!deferred)
        PlaceInSuperview();
}

QRectF QVView::frame() const
{
    if (mPlacementDeferred)
        return mFrame;
    // Qt may have moved the widget (a layout, a hidden widget resized) without an event yet.
    const QRect geometry = this->geometry();
    const QRect placed = QtGeometryFor(mFrame);
    if (geometry == placed || (mKeepsFrameWhenMoved && geometry.size() == placed.size()))
        return mFrame;
    if (const auto* superview = qobject_cast<const QVView*>(parentWidget()); superview && superview->mResizingSubviews)
        return mFrame;
    return FrameForQtGeometry(geometry);
}

void QVView::AdoptQtGeometry()
{
    if (mPlacementDeferred)
        return;
    const QRectF adopted = frame();
    if (adopted == mFrame)
        return;
    const QSizeF oldSize = bounds().size();
    mFrame = adopted;
    if (oldSize != bounds().size())
        AfterSizeChange(oldSize);
}

void QVView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    mCursorRectsValid = false;
    if (!mPlacing)
        AdoptQtGeometry();
}

void QVView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mCursorRectsValid = false;
    if (!mPlacing)
        AdoptQtGeometry();
}

void QVView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    mCursorRectsValid = false;
    if (const QWidget* top = window())
        CursorRectTracker::Shared().Watch(top->windowHandle());
}

void QVView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    mCursorRectsValid = false;
}

QVView* QVView::superview() const
{
    return qobject_cast<QVView*>(parentWidget());
}

QList<QVView*> QVView::subviews() const
{
    return findChildren<QVView*>(QString(), Qt::FindDirectChildrenOnly);
}

void QVView::addSubview(QVView* view)
{
    if (!view || view == this)
        return;
    const bool hidden = view->isHidden();
    view->setParent(this);
    view->PlaceInSuperview();
    if (!hidden)
        view->show();
    if (mScaledContent)
        mScaledContent->raise();
}

void QVView::removeFromSuperview()
{
    if (QVWindow* window = qvWindow(); window && window->firstResponder() == this)
        window->makeFirstResponder(nullptr);
    setParent(nullptr);
}

void QVView::removeFromSuperviews(const std::vector<QVView*>& views)
{
    if (views.size() < 2)
    {
        for (QVView* view : views)
            view->removeFromSuperview();
        return;
    }
    // A widget leaving its window has Qt walk the window's whole focus chain to take its own part
    // out, so taking a hundred rows out of a long list one by one walked it a hundred times. They
    // leave together instead: into a hidden holder in the same window (no walk), the holder out
    // of the window (one walk), then each out of the holder (walks of the holder's short chain).
    QWidget* superview = nullptr;
    for (QVView* view : views)
    {
        if (QVWindow* window = view->qvWindow(); window && window->firstResponder() == view)
            window->makeFirstResponder(nullptr);
        if (!superview)
            superview = view->parentWidget();
    }
    if (!superview)
    {
        for (QVView* view : views)
            view->setParent(nullptr);
        return;
    }
    auto* holder = new QWidget(superview);
    holder->hide();
    for (QVView* view : views)
        view->setParent(holder);
    holder->setParent(nullptr);
    for (QVView* view : views)
        view->setParent(nullptr);
    delete holder;
}

QVWindow* QVView::qvWindow() const
{
    return qobject_cast<QVWindow*>(window());
}

QVScrollView* QVView::enclosingScrollView() const
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* scrollView = qobject_cast<QVScrollView*>(ancestor))
            return scrollView;
    return nullptr;
}

QRectF QVView::visibleRect() const
{
    // A window not shown yet counts as hidden to Qt; only the views inside it decide.
    for (const QWidget* widget = this; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (widget->isHidden())
            return QRectF();
    QRectF visible(rect());
    for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
    {
        visible &= QRectF(ancestor->rect()).translated(mapFrom(ancestor, QPointF(0, 0)));
        if (ancestor->isWindow())
            break;
    }
    return visible.isEmpty() ? QRectF() : rectFromQt(visible);
}

QPointF QVView::pointFromQt(const QPointF& point) const
{
    return isFlipped() ? point : QPointF(point.x(), bounds().height() - point.y());
}

QPointF QVView::pointToQt(const QPointF& point) const
{
    return pointFromQt(point); // the flip is its own inverse
}

QRectF QVView::rectFromQt(const QRectF& rect) const
{
    if (isFlipped())
        return rect;
    return QRectF(rect.x(), bounds().height() - (rect.y() + rect.height()), rect.width(), rect.height());
}

QPointF QVView::convertPointFromWindow(const QPointF& point) const
{
    const QWidget* top = window();
    return pointFromQt(mapFrom(top, QPointF(point.x(), top->height() - point.y())));
}

QPointF QVView::convertPointToWindow(const QPointF& point) const
{
    const QWidget* top = window();
    const QPointF inTop = mapTo(top, pointToQt(point));
    return QPointF(inTop.x(), top->height() - inTop.y());
}

QPointF QVView::convertPointFromSuperview(const QPointF& point) const
{
    const QRectF frame = this->frame();
    const double x = (point.x() - frame.x()) / mScale.width();
    const double fromEdge = (point.y() - frame.y()) / mScale.height();
    const bool sameWay = qvr::isFlipped(parentWidget()) == isFlipped();
    return QPointF(x, sameWay ? fromEdge : bounds().height() - fromEdge);
}

QPointF QVView::convertPointToSuperview(const QPointF& point) const
{
    const QRectF frame = this->frame();
    const bool sameWay = qvr::isFlipped(parentWidget()) == isFlipped();
    const double fromEdge = sameWay ? point.y() : bounds().height() - point.y();
    return QPointF(frame.x() + point.x() * mScale.width(), frame.y() + fromEdge * mScale.height());
}

QPointF QVView::OwnPointFromQt(const QPointF& point) const
{
    const QPointF inUnits(point.x() / mScale.width(), point.y() / mScale.height());
    return pointFromQt(inUnits);
}

// ---- Hit testing ----

QVView* QVView::hitTest(const QPointF& point)
{
    if (isViewHidden())
        return nullptr;
    // A point on the frame's edge belongs to the side nearer the coordinates' origin, as Qt's
    // pixels do: top-down, the top edge is in and the bottom edge out; bottom-up, the other way.
    const QRectF frame = this->frame();
    const bool inX = point.x() >= frame.left() && point.x() < frame.right();
    const bool inY = qvr::isFlipped(parentWidget()) ? point.y() >= frame.top() && point.y() < frame.bottom()
                                                    : point.y() > frame.top() && point.y() <= frame.bottom();
    if (!inX || !inY)
        return nullptr;
    // A scaled view shows a drawn copy of its subviews, and the copy takes the clicks.
    if (mScaledContent)
        return this;
    const QPointF local = convertPointFromSuperview(point);
    // By index: a subview's answer may come from code (a row's controller) that adds or removes
    // views.
    const QObjectList& children = this->children();
    for (qsizetype i = children.size() - 1; i >= 0; --i)
    {
        if (i >= children.size())
            continue;
        if (auto* subview = qobject_cast<QVView*>(children.at(i)); subview && !subview->isWindow())
            if (QVView* hit = subview->hitTest(local))
                return hit;
    }
    return this;
}

bool QVView::isHiddenOrHasHiddenAncestor() const
{
    for (const QWidget* widget = this; widget && !widget->isWindow(); widget = widget->parentWidget())
    {
        const auto* view = qobject_cast<const QVView*>(widget);
        if (view ? view->isViewHidden() : widget->isHidden())
            return true;
    }
    return false;
}

QVView* QVView::MouseTargetFor(const QPointF& position)
{
    QVView* root = this;
    while (!root->isWindow())
    {
        QVView* up = root->superview();
        if (!up)
            break;
        root = up;
    }
    // Qt rounds a fractional frame to whole pixels: a pixel it counts in the outermost view is
    // taken as in it.
    QPointF inRoot = root == this ? position : mapTo(root, position);
    const QRectF bounds = root->rect();
    if (!bounds.isEmpty())
        inRoot = QPointF(std::clamp(inRoot.x(), 0.0, std::nextafter(bounds.width(), 0.0)),
                         std::clamp(inRoot.y(), 0.0, std::nextafter(bounds.height(), 0.0)));
    return root->hitTest(root->convertPointToSuperview(root->OwnPointFromQt(inRoot)));
}

// ---- Cursor rectangles ----

void QVView::addCursorRect(const QRectF& rect, const QCursor& cursor)
{
    if (rect.isEmpty())
        return;
    mCursorRects.emplace_back(rect, cursor);
}

void QVView::discardCursorRects()
{
    mCursorRects.clear();
}

const QCursor* QVView::cursorAt(const QPointF& point)
{
    if (!mCursorRectsValid)
    {
        mCursorRectsValid = true;
        discardCursorRects();
        resetCursorRects();
    }
    for (auto it = mCursorRects.crbegin(); it != mCursorRects.crend(); ++it)
        if (it->first.contains(point))
            return &it->second;
    return nullptr;
}

void QVView::keyPressEvent(QKeyEvent* event)
{
    if (const auto translated = QVKeyEvent::FromQt(*event, qvWindow()))
        QVResponderChain::Dispatch(this, *translated);
    // The chain has climbed already; Qt must not hand the key to the parents again.
    event->accept();
}

void QVView::keyReleaseEvent(QKeyEvent* event)
{
    if (const auto translated = QVKeyEvent::FromQt(*event, qvWindow()))
        QVResponderChain::Dispatch(this, *translated);
    event->accept();
}

namespace
{
QVEventType MouseType(Qt::MouseButton button, int phase) // phase 0 down, 1 dragged, 2 up
{
    static constexpr QVEventType kTypes[3][3] = {
        {QVEventType::LeftMouseDown, QVEventType::LeftMouseDragged, QVEventType::LeftMouseUp},
        {QVEventType::RightMouseDown, QVEventType::RightMouseDragged, QVEventType::RightMouseUp},
        {QVEventType::OtherMouseDown, QVEventType::OtherMouseDragged, QVEventType::OtherMouseUp},
    };
    const int row = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
    return kTypes[row][phase];
}

int ButtonNumber(Qt::MouseButton button)
{
    switch (button)
    {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 3;
    }
}

QVMouseEvent Translate(QVView* view, const QMouseEvent& event, Qt::MouseButton button, int phase, int clickCount)
{
    const QWidget* top = view->window();
    const QPointF inTop = view->mapTo(top, event.position());
    return QVMouseEvent(MouseType(button, phase), QPointF(inTop.x(), top->height() - inTop.y()), clickCount,
                        ButtonNumber(button), QVEvent::ModifierFlagsFromQt(int(event.modifiers())), view->qvWindow());
}
} // namespace

void QVView::mousePressEvent(QMouseEvent* event)
{
    const int count = CountClick(*event);
    mMouseTarget = MouseTargetFor(event->position());
    if (QVView* target = mMouseTarget)
        QVResponderChain::Dispatch(target, Translate(this, *event, event->button(), 0, count));
    event->accept();
}

void QVView::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = (event->buttons() & Qt::LeftButton)    ? Qt::LeftButton
                                   : (event->buttons() & Qt::RightButton) ? Qt::RightButton
                                   : (event->buttons() & Qt::MiddleButton) ? Qt::MiddleButton
                                                                           : Qt::NoButton;
    if (QVView* target = mMouseTarget; target && button != Qt::NoButton)
        QVResponderChain::Dispatch(target, Translate(this, *event, button, 1, gClicks.count));
    event->accept();
}

void QVView::mouseReleaseEvent(QMouseEvent* event)
{
    gClicks.pressed = false;
    if (QVView* target = mMouseTarget)
        QVResponderChain::Dispatch(target, Translate(this, *event, event->button(), 2, gClicks.count));
    if (event->buttons() == Qt::NoButton)
        mMouseTarget = nullptr;
    event->accept();
}

void QVView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as this event alone, or after the press
    // itself; either way it is one press.
    if (gClicks.pressed && event->button() == gClicks.button)
        event->accept();
    else
        mousePressEvent(event);
}

namespace
{
// The widget the focus is passed to, when the view names one; else itself or the first of its own
// that takes the focus and is not put away (a field's editor of another mode).
QWidget* FocusTaker(QWidget* view)
{
    QWidget* taker = view;
    while (taker->focusProxy())
        taker = taker->focusProxy();
    if (taker == view && view->focusPolicy() == Qt::NoFocus)
        for (QWidget* child : view->findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus && !child->isHidden())
                return child;
    return taker;
}
} // namespace

void qvr::setAccessibilityTitle(QWidget* view, const QString& title)
{
    QWidget* taker = FocusTaker(view);
    if (taker != view)
        view->setAccessibleName(QString());
    taker->setAccessibleName(title);
}

QString qvr::accessibilityTitle(const QWidget* view)
{
    const QString taken = FocusTaker(const_cast<QWidget*>(view))->accessibleName();
    return taken.isEmpty() ? view->accessibleName() : taken;
}
