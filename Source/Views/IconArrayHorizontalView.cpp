#include "Views/IconArrayHorizontalView.h"

#include "Themed/HUDDrawing.h"
#include "Views/IconArrayController.h"

QSizeF IconArrayHorizontalView::SubclassGetDesiredSizeForAvailableSize(const QSizeF& available)
{
    IconArrayController* owner = controller();
    const IconArrayGeometry::Horizontal layout =
        IconArrayGeometry::LayoutHorizontal(owner ? owner->Count() : 0, mProxySize, WithMargins(available));
    mItemSize = layout.side;
    return WithoutMargins(IconArrayGeometry::DesiredSize(layout));
}

QRectF IconArrayHorizontalView::ItemRect(int index) const
{
    return IconArrayGeometry::ItemRect(IconArrayGeometry::Horizontal{0, mItemSize}, WorkingBounds(), index);
}

void IconArrayHorizontalView::DrawItem(QPainter& painter, HUDDrawing& drawing, int index)
{
    IconArrayController* owner = controller();
    const QRectF cell = ItemRect(index);
    if (index == owner->selectionIndex())
    {
        const QRectF first = ItemRect(0);
        const QRectF last = ItemRect(owner->Count() - 1);
        drawing.SaveContext(painter);
        drawing.DrawProgramSwitcherName(painter, *this, owner->nameAtIndex(index), first.x() - 12, cell.center().x(),
                                        last.right() + 12, cell.y() - 24, true, mouseIn(), false);
        drawing.RestoreContext(painter);
        DrawSelectedFrame(painter, drawing, cell);
    }
    DrawIcon(painter, index, cell);
}
