#include "Views/SpotlightLikeBackgroundView.h"

#include <QPainter>

#include "Utility/Colors/NamedColors.h"

SpotlightLikeBackgroundView::SpotlightLikeBackgroundView(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent)
{
}

void SpotlightLikeBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, NamedColors::slBackground().Resolve());
    // A one-point line centred on the bounds' edge shows its inner half, as a stroked
    // rectangle of the same bounds does.
    QPen pen(NamedColors::slBackgroundStroke().Resolve());
    pen.setWidthF(1);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
}
