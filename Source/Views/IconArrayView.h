// The icon arrays of the switchers: one row of icons, a grid of at most eight columns, or a
// list with each name beside its icon. The controller holds the items and the selection; the
// view lays them out by IconArrayGeometry, draws them with the controller's heads-up drawing
// and moves the selection. Main thread only.
#pragma once

#include <QPointer>

#include "HIFramework/QVView.h"
#include "Views/IconArrayGeometry.h"

class IconArrayController;
class HUDDrawingController;

class IconArrayView : public QVView
{
    Q_OBJECT
    Q_PROPERTY(int arrayKind READ arrayKind WRITE setArrayKind)
public:
    enum Kind
    {
        kHorizontal = 0,
        kGrid = 1,
        kVertical = 2,
    };

    explicit IconArrayView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~IconArrayView() override;
    // A press held this long opens the owner's menu instead of choosing.
    static constexpr double kMenuPressSeconds = 0.75;

    int arrayKind() const { return mKind; }
    void setArrayKind(int kind) { mKind = Kind(kind); }

    // `owner` is the controller's QObject, so the view notices when it goes.
    void setController(IconArrayController* controller, HUDDrawingController* drawing, QObject* owner);
    IconArrayController* controller() const { return mOwner ? mController : nullptr; }

    int iconSize() const { return mIconSize; }
    void setIconSize(int size) { mIconSize = size; }
    bool enableMouseRollover() const { return mRollover; }
    void setEnableMouseRollover(bool enable);

    // The size the items want within `available`, margins included.
    QSizeF GetDesiredSizeForAvailableSize(const QSizeF& available);
    // The items changed.
    void Rebuilt();

    void AdvanceSelection();
    void RetreatSelection();
    void MoveSelectionLeft() { Move(IconArrayGeometry::GridMove::Left); }
    void MoveSelectionRight() { Move(IconArrayGeometry::GridMove::Right); }
    void MoveSelectionUp() { Move(IconArrayGeometry::GridMove::Up); }
    void MoveSelectionDown() { Move(IconArrayGeometry::GridMove::Down); }
    void MoveSelectionLeftAllTheWay() { Move(IconArrayGeometry::GridMove::LeftAllTheWay); }
    void MoveSelectionRightAllTheWay() { Move(IconArrayGeometry::GridMove::RightAllTheWay); }
    void MoveSelectionUpAllTheWay() { Move(IconArrayGeometry::GridMove::UpAllTheWay); }
    void MoveSelectionDownAllTheWay() { Move(IconArrayGeometry::GridMove::DownAllTheWay); }

    // The item under a point of the view's own coordinates (y up); -1 when none.
    int ItemAtPoint(const QPointF& point) const;
    // An item's cell in the view's own coordinates (y up).
    QRectF ItemCell(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Layout();
    void Move(IconArrayGeometry::GridMove move);
    void Select(int index);
    QPointF ViewPoint(const QPointF& qtPoint) const;

    Kind mKind = kGrid;
    int mIconSize = 64;
    bool mRollover = true;
    IconArrayController* mController = nullptr;
    HUDDrawingController* mDrawing = nullptr;
    QPointer<QObject> mOwner;
    IconArrayGeometry::Horizontal mHorizontal;
    IconArrayGeometry::Grid mGrid;
    IconArrayGeometry::Vertical mVertical;
    QSizeF mAvailable{1200, 800};
    int mPressed = -1;
    uint64_t mMenuPress = 0; // the clock's pending long-press, 0 none
    bool mMenuShown = false;
};
