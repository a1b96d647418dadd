// The switcher's icons in a grid of at most eight columns, row 0 at the top, with the
// selection moving in two dimensions; 28 points between rows hold the selected name.
#pragma once

#include "Views/IconArrayBase.h"

class IconArrayIconGridView : public IconArrayBase
{
    Q_OBJECT
public:
    explicit IconArrayIconGridView(const QRectF& frame = QRectF(), QWidget* parent = nullptr)
        : IconArrayBase(frame, parent)
    {
    }

    QRectF ItemRect(int index) const override;
    // The shape worked out by the last size request.
    int rows() const { return mIGRows; }
    int columns() const { return mIGCols; }
    double itemSize() const { return mItemSize; }

    void MoveSelectionLeft() override { Move(IconArrayGeometry::GridMove::Left); }
    void MoveSelectionRight() override { Move(IconArrayGeometry::GridMove::Right); }
    void MoveSelectionUp() override { Move(IconArrayGeometry::GridMove::Up); }
    void MoveSelectionDown() override { Move(IconArrayGeometry::GridMove::Down); }
    void MoveSelectionLeftAllTheWay() override { Move(IconArrayGeometry::GridMove::LeftAllTheWay); }
    void MoveSelectionRightAllTheWay() override { Move(IconArrayGeometry::GridMove::RightAllTheWay); }
    void MoveSelectionUpAllTheWay() override { Move(IconArrayGeometry::GridMove::UpAllTheWay); }
    void MoveSelectionDownAllTheWay() override { Move(IconArrayGeometry::GridMove::DownAllTheWay); }

protected:
    QSizeF SubclassGetDesiredSizeForAvailableSize(const QSizeF& available) override;
    void DrawItem(QPainter& painter, HUDDrawing& drawing, int index) override;

private:
    IconArrayGeometry::Grid Shape() const;
    void Move(IconArrayGeometry::GridMove move);

    double mItemSize = 0;
    int mIGRows = 1;
    int mIGCols = 1;
    int mCount = 0;
};
