#include "Views/IconArrayIconGridView.h"

#include "Themed/HUDDrawing.h"
#include "XCAF/XErrorHandler.h"
#include "Views/IconArrayController.h"

QSizeF IconArrayIconGridView::SubclassGetDesiredSizeForAvailableSize(const QSizeF& available)
{
    IconArrayController* owner = controller();
    const IconArrayGeometry::Grid layout =
        IconArrayGeometry::LayoutGrid(owner ? owner->Count() : 0, mProxySize, WithMargins(available));
    mCount = layout.count;
    mIGRows = layout.rows;
    mIGCols = layout.columns;
    mItemSize = layout.side;
    return WithoutMargins(IconArrayGeometry::DesiredSize(layout));
}

IconArrayGeometry::Grid IconArrayIconGridView::Shape() const
{
    // The items must not change between a size request and what follows it.
    IconArrayController* owner = controller();
    QVAssertText(!owner || mCount == owner->Count(), "mCount == [mController Count]");
    return IconArrayGeometry::Grid{mCount, mIGRows, mIGCols, mItemSize};
}

QRectF IconArrayIconGridView::ItemRect(int index) const
{
    return IconArrayGeometry::ItemRect(Shape(), WorkingBounds(), index);
}

void IconArrayIconGridView::Move(IconArrayGeometry::GridMove move)
{
    IconArrayController* owner = controller();
    if (!owner)
        return;
    const int selection = owner->selectionIndex();
    const int target = IconArrayGeometry::MoveInGrid(Shape(), selection, move);
    if (target != selection)
        Select(target);
}

void IconArrayIconGridView::DrawItem(QPainter& painter, HUDDrawing& drawing, int index)
{
    IconArrayController* owner = controller();
    const QRectF cell = ItemRect(index);
    if (index == owner->selectionIndex())
    {
        const QRectF first = ItemRect(0);
        const QRectF endOfFirstRow = ItemRect(mIGCols - 1);
        drawing.SaveContext(painter);
        drawing.DrawProgramSwitcherName(painter, *this, owner->nameAtIndex(index), first.x() - 12, cell.center().x(),
                                        endOfFirstRow.right() + 12, cell.y() - 24, true, mouseIn(), false);
        drawing.RestoreContext(painter);
        DrawSelectedFrame(painter, drawing, cell);
    }
    DrawIcon(painter, index, cell);
}
