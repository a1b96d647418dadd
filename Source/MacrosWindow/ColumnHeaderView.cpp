#include "MacrosWindow/ColumnHeaderView.h"

#include <QPainter>

#include "Utility/Colors/NamedColors.h"

ColumnHeaderView::ColumnHeaderView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

void ColumnHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), NamedColors::columnHeaderFill().Resolve());
    // One point high, its middle half a point above the bottom edge.
    painter.setPen(QPen(NamedColors::columnHeaderStroke().Resolve(), 1));
    const double y = height() - 0.5;
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
    QVView::paintEvent(event);
}
