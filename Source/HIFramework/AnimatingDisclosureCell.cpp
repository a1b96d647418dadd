#include "HIFramework/AnimatingDisclosureCell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

#include "Utility/Colors/NamedColors.h"

QPolygonF AnimatingDisclosureCell::ChevronPoints(const QRectF& frame, bool flipped, double state)
{
    state = std::clamp(state, 0.0, 1.0);
    double angle = state * std::numbers::pi / 2;
    if (flipped)
        angle = -angle;
    const double unitX = frame.width() / 16;
    const double unitY = frame.height() / 16;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    QPolygonF points;
    for (const QPointF grid : {QPointF(6, 4), QPointF(10, 8), QPointF(6, 12)})
    {
        const double dx = grid.x() - 8;
        const double dy = grid.y() - 8;
        double x = frame.x() + (8 + dx * cosA - dy * sinA) * unitX;
        double y = frame.y() + (8 + dx * sinA + dy * cosA) * unitY;
        if (flipped)
            y = frame.y() + frame.height() - y;
        points << QPointF(x, y);
    }
    return points;
}

void AnimatingDisclosureCell::drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame, bool flipped,
                                                         bool, double state, double down)
{
    down = std::clamp(down, 0.0, 1.0);
    const QColor stroke = NamedColors::adStrokeBlended(float(down));
    const QPolygonF points = ChevronPoints(frame, flipped, state);
    QPainterPath path;
    path.addPolygon(points);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(stroke, 1.6 * frame.width() / 16);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
