#include "Views/AddSimpleByNameTableCellView.h"

AddSimpleByNameTableCellView::AddSimpleByNameTableCellView(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent)
{
}

QVTextField* AddSimpleByNameTableCellView::textField() const
{
    return findChild<QVTextField*>(QStringLiteral("mainCellText"), Qt::FindDirectChildrenOnly);
}

QVImageView* AddSimpleByNameTableCellView::imageView() const
{
    return findChild<QVImageView*>(QStringLiteral("mainCellImage"), Qt::FindDirectChildrenOnly);
}

QVTextField* AddSimpleByNameTableCellView::triggerField() const
{
    return findChild<QVTextField*>(QStringLiteral("mainCellTrigger"), Qt::FindDirectChildrenOnly);
}
