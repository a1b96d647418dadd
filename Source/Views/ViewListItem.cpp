#include "Views/ViewListItem.h"

#include <QPainter>
#include <QPalette>

#include "Views/ViewList.h"
#include "Views/ViewListProtocol.h"

ViewListItem::ViewListItem(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

ViewListItem::ViewListItem(const QRectF& frame, const std::shared_ptr<ViewListItemProtocol>& controller)
    : ViewListItem(frame)
{
    mController = controller;
}

ViewListItem::~ViewListItem()
{
    if (mViewList)
        mViewList->RowDestroyed(this);
}

ViewList* ViewListItem::viewList() const
{
    return mViewList.data();
}

void ViewListItem::setViewList(ViewList* list)
{
    mViewList = list;
}

void ViewListItem::setSelected(bool selected)
{
    if (mSelected == selected)
        return;
    mSelected = selected;
    update();
    if (const auto controller = mController.lock())
        controller->viewListItemDidChangeSelection();
}

void ViewListItem::setDragHighlight(bool highlight)
{
    if (mDragHighlight == highlight)
        return;
    mDragHighlight = highlight;
    update();
}

void ViewListItem::setRowHidden(bool hidden)
{
    if (mRowHidden == hidden)
        return;
    mRowHidden = hidden;
    if (hidden)
        hide();
    else if (mViewList)
        mViewList->UpdateRealisedRow(this);
    else
        show();
}

void ViewListItem::removeFromSuperview()
{
    if (ViewList* list = mViewList)
    {
        list->removeSelectedView(this);
        list->RowLeaving(this);
    }
    mViewList = nullptr;
    QVView::removeFromSuperview();
}

std::optional<QString> ViewListItem::typeAheadString() const
{
    const auto controller = mController.lock();
    return controller ? controller->viewListItemTypeAheadString() : std::nullopt;
}

void ViewListItem::paintEvent(QPaintEvent*)
{
    if (!mSelected && !mDragHighlight)
        return;
    QPainter painter(this);
    const bool active = mViewList && mViewList->viewIsFirstResponder();
    QColor colour = palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    if (mDragHighlight && !mSelected)
        colour.setAlpha(96);
    painter.fillRect(rect(), colour);
}
