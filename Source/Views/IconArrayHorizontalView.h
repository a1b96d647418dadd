// The switcher's icons in one row, the selected item's name in the band below it.
#pragma once

#include "Views/IconArrayBase.h"

class IconArrayHorizontalView : public IconArrayBase
{
    Q_OBJECT
public:
    explicit IconArrayHorizontalView(const QRectF& frame = QRectF(), QWidget* parent = nullptr)
        : IconArrayBase(frame, parent)
    {
    }

    QRectF ItemRect(int index) const override;
    double itemSize() const { return mItemSize; }

protected:
    QSizeF SubclassGetDesiredSizeForAvailableSize(const QSizeF& available) override;
    void DrawItem(QPainter& painter, HUDDrawing& drawing, int index) override;

private:
    double mItemSize = 0;
};
