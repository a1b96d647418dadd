#include "LargeTextDrawing.h"

#include <QPainter>

#include "HIFramework/QVWindow.h"

QImage TestSupport::LargeTextOverBlack(DisplayLargeTextController* panel)
{
    return panel ? OverBlack(panel->window()) : QImage();
}

QImage TestSupport::OverBlack(QWidget* window)
{
    if (!window)
        return {};
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage composed(drawn.size(), QImage::Format_RGB32);
    composed.setDevicePixelRatio(drawn.devicePixelRatio());
    composed.fill(Qt::black);
    QPainter painter(&composed);
    painter.drawImage(QPoint(0, 0), drawn);
    painter.end();
    return composed;
}
