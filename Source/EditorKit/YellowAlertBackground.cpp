#include "EditorKit/YellowAlertBackground.h"

#include <QPainter>

#include "Utility/Colors/NamedColors.h"

YellowAlertBackground::YellowAlertBackground(const QRectF& frame, QWidget* parent) : FlippedView(frame, parent) {}

void YellowAlertBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(NamedColors::ylStroke().Resolve(), 1));
    painter.setBrush(NamedColors::ylBackground().Resolve());
    painter.drawRoundedRect(area, 4, 4);
}
