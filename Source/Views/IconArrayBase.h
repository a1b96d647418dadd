// The icon arrays of the switchers. The base class does what the three share: the selection
// moves, the mouse (rollover, a click commits, a press held 0.75 s opens the owner's menu), the
// scroll wheel, file drops onto an item, the icons with their badges, the selected frame, and
// one accessible button per item. IconArrayHorizontalView, IconArrayIconGridView and
// IconArrayVerticalView lay the items out and draw them. The controller holds every item and
// the selection; the view keeps none of it. Coordinates are the view's own, y up, as the
// heads-up drawing takes them. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "HIFramework/QVView.h"
#include "MFramework/XIcon.h"
#include "Views/IconArrayGeometry.h"

class IconArrayController;
class HUDDrawing;
class HUDDrawingController;
class IconArrayAccessibilityView;
class QPainter;

class IconArrayBase : public QVView
{
    Q_OBJECT
public:
    explicit IconArrayBase(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~IconArrayBase() override;
    // A press held this long opens the owner's menu instead of committing.
    static constexpr double kMenuPressSeconds = 0.75;

    // `owner` is the controller's QObject: the view holds the controller only while it lives.
    void setController(IconArrayController* controller, HUDDrawingController* drawing, QObject* owner);
    IconArrayController* controller() const { return mOwner ? mController : nullptr; }

    // The icon size asked for, 16 to 128 from the switcher actions.
    int iconSize() const { return mProxySize; }
    void setIconSize(double size) { mProxySize = int(size); }
    bool enableMouseRollover() const { return !mDisableMouseRollover; }
    void setEnableMouseRollover(bool enable);

    // The whole size the items want within `available`, margins included.
    QSizeF GetDesiredSizeForAvailableSize(const QSizeF& available);
    // The items changed: the item the pointer rests on is found again at its next move, and
    // does not take the selection then.
    void Rebuilt();

    void AdvanceSelection();
    void RetreatSelection();
    virtual void MoveSelectionLeft() { RetreatSelection(); }
    virtual void MoveSelectionRight() { AdvanceSelection(); }
    virtual void MoveSelectionUp() { RetreatSelection(); }
    virtual void MoveSelectionDown() { AdvanceSelection(); }
    virtual void MoveSelectionLeftAllTheWay() { MoveSelectionLeft(); }
    virtual void MoveSelectionRightAllTheWay() { MoveSelectionRight(); }
    virtual void MoveSelectionUpAllTheWay() { MoveSelectionUp(); }
    virtual void MoveSelectionDownAllTheWay() { MoveSelectionDown(); }

    // The area the items are laid out in: 28 points off the left, right and bottom (the bottom
    // band holds the name label), 2 off the top.
    QRectF WorkingBounds() const { return IconArrayGeometry::WorkingBounds(bounds()); }
    // An item's cell.
    virtual QRectF ItemRect(int index) const;
    // The item under a point; -1 when none.
    int ItemAtPoint(const QPointF& point) const;

    // A press on an item is in progress (drawn pressed); a file drag would drop on an item.
    bool mouseIn() const { return mMouseDown; }
    bool dragTarget() const { return mDraggingEntered && mDraggingLocation >= 0; }
    // The item the pointer was last over: -1 none, -2 not known since the items changed.
    int mouseLocation() const { return mMouseLocation; }

    // The badges, each built once from the built-in icons.
    static XIcon GetStartIcon();
    static XIcon GetCloseIcon();
    static XIcon GetStopIcon();
    static XIcon GetKillIcon();
    static XIcon GetQuestionIcon();

    // ---- Accessibility: what the view's and its items' interfaces answer ----
    QString accessibilityLabel() const;
    // One element per item, made when first asked for and kept for reuse.
    std::vector<IconArrayAccessibilityView*> accessibilityChildren();
    // The selected item's element; nullptr when the selection is outside them.
    IconArrayAccessibilityView* accessibilitySelectedChild();
    // Selects the element's item and commits on the next turn of the main loop.
    bool accessibilityPerformPress(const IconArrayAccessibilityView* element);

protected:
    // The size of the items alone, margins taken off.
    virtual QSizeF SubclassGetDesiredSizeForAvailableSize(const QSizeF& available);
    virtual void DrawItem(QPainter& painter, HUDDrawing& drawing, int index);
    virtual void DrawEmptyMessage(QPainter&, HUDDrawing&) {}

    // The icon in the cell inset by 4, dimmed when disabled, and its badges.
    void DrawIcon(QPainter& painter, int index, const QRectF& cell);
    // The rounded frame drawn below the selected item's icon.
    void DrawSelectedFrame(QPainter& painter, HUDDrawing& drawing, const QRectF& cell);
    static QSizeF WithMargins(const QSizeF& size);
    static QSizeF WithoutMargins(const QSizeF& size);
    // A rectangle of the view's own coordinates as Qt paints it (y down).
    QRectF Flipped(const QRectF& rect) const;
    void Select(int index);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    int mProxySize = 64;

private:
    QPointF ViewPoint(const QPointF& qtPoint) const;
    void popup();
    // Selects or targets the item under a drag; true when it can take the drop.
    bool HandleDragLocation(const QPointF& qtPoint);

    IconArrayController* mController = nullptr;
    HUDDrawingController* mDrawing = nullptr;
    QPointer<QObject> mOwner;
    int mMouseLocation = -2;
    bool mMouseDown = false;
    QPoint mMouseDownGlobal;
    bool mDisableMouseRollover = false;
    bool mDraggingEntered = false;
    int mDraggingLocation = -1;
    // The target the long press is coalesced under; it goes with the view.
    std::shared_ptr<int> mCoalesceTarget = std::make_shared<int>(0);
    std::vector<IconArrayAccessibilityView*> i_accessibilityViews;
};
