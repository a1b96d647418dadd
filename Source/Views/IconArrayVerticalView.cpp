#include "Views/IconArrayVerticalView.h"

#include "Themed/HUDDrawing.h"
#include "Views/IconArrayController.h"

QSizeF IconArrayVerticalView::SubclassGetDesiredSizeForAvailableSize(const QSizeF& available)
{
    IconArrayController* owner = controller();
    const int count = owner ? owner->Count() : 0;
    std::vector<double> widths;
    if (count <= 0)
        widths.push_back(HUDDrawing::GetProgramSwitcherNameWidth(owner ? owner->emptyMessage() : QString()));
    for (int i = 0; i < count; ++i)
        widths.push_back(HUDDrawing::GetProgramSwitcherNameWidth(owner->nameAtIndex(i)));
    const IconArrayGeometry::Vertical layout =
        IconArrayGeometry::LayoutVertical(count, mProxySize, WithMargins(available), widths);
    mItemSize = layout.cell;
    return WithoutMargins(IconArrayGeometry::DesiredSize(layout));
}

QRectF IconArrayVerticalView::ItemRect(int index) const
{
    IconArrayController* owner = controller();
    if (!owner)
        return QRectF(0, 0, mItemSize, mItemSize);
    return IconArrayGeometry::ItemRect(IconArrayGeometry::Vertical{owner->Count(), mItemSize, 0}, WorkingBounds(),
                                       index);
}

void IconArrayVerticalView::DrawItem(QPainter& painter, HUDDrawing& drawing, int index)
{
    IconArrayController* owner = controller();
    const QRectF cell = ItemRect(index);
    const bool selected = index == owner->selectionIndex();
    const double bottom = cell.y() + (cell.height() - 24) / 2 + 4;
    drawing.SaveContext(painter);
    drawing.DrawProgramSwitcherName(painter, *this, owner->nameAtIndex(index), cell.x() + cell.height() + 4,
                                    cell.x() + cell.height(), cell.right(), bottom, selected, selected && mouseIn(),
                                    !selected && owner->disabledAtIndex(index));
    drawing.RestoreContext(painter);
    const QRectF square(cell.x(), cell.y(), cell.height(), cell.height());
    if (selected)
        DrawSelectedFrame(painter, drawing, square);
    DrawIcon(painter, index, square);
}

void IconArrayVerticalView::DrawEmptyMessage(QPainter& painter, HUDDrawing& drawing)
{
    IconArrayController* owner = controller();
    const QRectF working = WorkingBounds();
    drawing.SaveContext(painter);
    drawing.DrawProgramSwitcherName(painter, *this, owner->emptyMessage(), working.x(), working.center().x(),
                                    working.right(), working.y() + (mItemSize - 24) / 2 + 4, false, false, false);
    drawing.RestoreContext(painter);
}
