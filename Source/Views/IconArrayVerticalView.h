// The switcher's items as a list: each icon in a square at the left of its row, the name beside
// it; the empty message centred when there are none.
#pragma once

#include "Views/IconArrayBase.h"

class IconArrayVerticalView : public IconArrayBase
{
    Q_OBJECT
public:
    explicit IconArrayVerticalView(const QRectF& frame = QRectF(), QWidget* parent = nullptr)
        : IconArrayBase(frame, parent)
    {
    }

    QRectF ItemRect(int index) const override;
    // The height of a row and the side of its icon square.
    double itemSize() const { return mItemSize; }

protected:
    QSizeF SubclassGetDesiredSizeForAvailableSize(const QSizeF& available) override;
    void DrawItem(QPainter& painter, HUDDrawing& drawing, int index) override;
    void DrawEmptyMessage(QPainter& painter, HUDDrawing& drawing) override;

private:
    double mItemSize = 24;
};
