// A view: a QWidget whose frame is kept in points in its superview's coordinates, which are
// bottom-up unless the superview is flipped, so layout numbers read as they were designed.
// The conversion between those coordinates and Qt's top-down geometry happens in one place
// (PlaceInSuperview). The autoresizing mask applies when the superview changes size. Qt key,
// mouse and focus events become responder events (QVResponder): a mouse press goes to the view
// that the hit test answers, and the drags and release that follow go to that same view.
#pragma once

#include <cstdint>
#include <vector>

#include <QCursor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "HIFramework/QVResponder.h"

class QVScrollView;
class QVWindow;

class QVView : public QWidget, public QVResponder
{
    Q_OBJECT
public:
    // Autoresizing-mask bits.
    enum : uint32_t
    {
        NotSizable = 0,
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32,
    };

    explicit QVView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVView() override;

    // Whether y grows downwards in this view (its subviews' frames count from its top).
    virtual bool isFlipped() const { return false; }
    // Whether a drag that starts on this view moves its window.
    virtual bool mouseDownCanMoveWindow() const { return false; }

    QRectF frame() const;
    void setFrame(const QRectF& frame);
    void setFrameOrigin(const QPointF& origin) { setFrame(QRectF(origin, mFrame.size())); }
    void setFrameSize(const QSizeF& size) { setFrame(QRectF(mFrame.topLeft(), size)); }
    // While placement is deferred the frame is data only and the widget is not moved: for many
    // hidden subviews whose Qt geometry nobody sees (moving thousands of widgets is not free).
    // Ending the deferral places the widget at its frame.
    bool placementDeferred() const { return mPlacementDeferred; }
    void setPlacementDeferred(bool deferred);
    // The view's own coordinates: origin zero, the frame's size in the view's units.
    QRectF bounds() const;

    // The size of one unit of the view's own coordinates in points of its frame: 1 × 1 until
    // scaled. A view scaled by ½ lays its subviews out in twice its frame and shows them drawn
    // at half size (while scaled, it shows a drawn copy of its subviews: redisplaying the view
    // draws them afresh, and the copy takes the clicks).
    QSizeF unitSquareScale() const { return mScale; }
    // Multiplies the scale by `size`; factors that are not positive and finite are refused.
    void scaleUnitSquareToSize(const QSizeF& size);
    // A size in the window's points as a size in this view's units (through every scaled
    // superview).
    QSizeF convertSizeFromWindow(const QSizeF& size) const;

    uint32_t autoresizingMask() const { return mAutoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { mAutoresizingMask = mask; }
    bool autoresizesSubviews() const { return mAutoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { mAutoresizesSubviews = autoresizes; }
    // Applies each subview's mask after this view changed from `oldSize`.
    virtual void resizeSubviewsWithOldSize(const QSizeF& oldSize);
    // Applies this view's mask after its superview changed from `oldSize`.
    virtual void resizeWithOldSuperviewSize(const QSizeF& oldSize);

    // The superview when it is a view of ours.
    QVView* superview() const;
    QList<QVView*> subviews() const;
    void addSubview(QVView* view);
    void removeFromSuperview();
    // The same for many views at once, in a fraction of the time (see the definition).
    static void removeFromSuperviews(const std::vector<QVView*>& views);
    // The window of ours that shows the view, if any.
    QVWindow* qvWindow() const;
    QVScrollView* enclosingScrollView() const;

    // The part of the bounds that the superviews' bounds do not clip, in this view's
    // coordinates; empty when the view is hidden.
    QRectF visibleRect() const;

    // Between Qt's top-down widget coordinates and this view's own.
    QPointF pointFromQt(const QPointF& point) const;
    QPointF pointToQt(const QPointF& point) const;
    QRectF rectFromQt(const QRectF& rect) const;
    // From and to the window's content coordinates (origin bottom-left).
    QPointF convertPointFromWindow(const QPointF& point) const;
    QPointF convertPointToWindow(const QPointF& point) const;
    // From and to the superview's coordinates, those the frame is given in.
    QPointF convertPointFromSuperview(const QPointF& point) const;
    QPointF convertPointToSuperview(const QPointF& point) const;

    // ---- Hit testing ----
    // The deepest shown view at `point` (in the superview's coordinates): this view or one of
    // its descendants, the topmost first; null when the point is outside or the view is hidden.
    // A mouse press goes to the view this answers for the outermost view of ours under it.
    virtual QVView* hitTest(const QPointF& point);
    // Whether the view is hidden in its own right (rows of a list have a hidden state of their
    // own, apart from whether their widget shows).
    virtual bool isViewHidden() const { return isHidden(); }
    // Whether the view or one of its ancestors inside the window is hidden.
    bool isHiddenOrHasHiddenAncestor() const;

    // ---- Cursor rectangles ----
    // Rectangles of the view's own coordinates that give the pointer its shape while it is over
    // them (the deepest view's rectangle wins, and within a view the last added). A view adds
    // them in resetCursorRects, which runs again before the pointer next meets the view once its
    // geometry or visibility changed.
    void addCursorRect(const QRectF& rect, const QCursor& cursor);
    void discardCursorRects();
    virtual void resetCursorRects() {}
    // Makes resetCursorRects run again before the rectangles are next used.
    void invalidateCursorRects() { mCursorRectsValid = false; }
    // The cursor of the rectangle containing `point` (own coordinates), resetting the
    // rectangles first when they are out of date; null when none contains it.
    const QCursor* cursorAt(const QPointF& point);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class QVScrollView;
    // The Qt geometry of `frame` in the current superview: the one flip conversion.
    QRect QtGeometryFor(const QRectF& frame) const;
    // The frame for a Qt geometry that did not come from setFrame.
    QRectF FrameForQtGeometry(const QRect& geometry) const;
    void PlaceInSuperview();
    void AdoptQtGeometry();
    void AfterSizeChange(const QSizeF& oldBoundsSize);
    void UpdateScaledContent();
    // A point of Qt's widget coordinates in the view's own units.
    QPointF OwnPointFromQt(const QPointF& point) const;
    // The view a press at `position` (Qt coordinates of this view) goes to.
    QVView* MouseTargetFor(const QPointF& position);

    QRectF mFrame;
    QSizeF mScale{1, 1};
    QWidget* mScaledContent = nullptr;
    uint32_t mAutoresizingMask = NotSizable;
    bool mAutoresizesSubviews = true;
    bool mPlacing = false;
    // Set while the view places its subviews after a change of size: until each is placed again,
    // its widget still stands where the old size put it.
    bool mResizingSubviews = false;
    bool mPlacementDeferred = false;
    // A document view keeps its frame while its scroll view moves it.
    bool mKeepsFrameWhenMoved = false;
    bool mCursorRectsValid = false;
    std::vector<std::pair<QRectF, QCursor>> mCursorRects;
    // The view the press on this widget went to; the drags and release follow it.
    QPointer<QVView> mMouseTarget;
};

namespace qvr
{
// Whether a widget counts as flipped: views say so, every other widget is top-down.
bool isFlipped(const QWidget* widget);

// A reader speaks the name of the widget that takes the focus, so a view's accessibility title
// goes there: on the view's focus proxy, else on the view when it takes the focus itself, else
// on the first descendant that does (the button or line edit inside a control); a view that holds
// nothing focusable keeps it (a group's name).
void setAccessibilityTitle(QWidget* view, const QString& title);
// The name a reader hears for the view, wherever setAccessibilityTitle put it.
QString accessibilityTitle(const QWidget* view);
} // namespace qvr
