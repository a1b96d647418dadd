#include "HIFramework/HiliteView.h"

#include <algorithm>

#include <QPainter>

#include "HIFramework/FloatingOverlayWindow.h"

#include "Utility/Colors/NamedColors.h"

HiliteView::HiliteView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HiliteView::setRing(double ring)
{
    i_ring = ring;
    UpdateMask();
    update();
}

void HiliteView::UpdateMask()
{
    // Only the figure is shown, so a desktop without compositing does not black out the place.
    if (auto* top = qobject_cast<FloatingOverlayWindow*>(window()))
        FloatingOverlayWindow::ShowOnly(
            top, Covered(FigureFor(QRectF(rect()), i_padding, std::min(i_ring, 1.0), i_style)).translated(pos()));
}

void HiliteView::setPadding(double padding)
{
    i_padding = padding;
    update();
}

void HiliteView::setStyle(int style)
{
    i_style = style;
    UpdateMask();
    update();
}

void HiliteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateMask();
}

namespace
{
// An arc of the ellipse with radii (rx, ry) around `centre`, starting at 45 degrees (upper
// right) and running clockwise through `fraction` of a turn. Each arc starts a subpath of its
// own, so the rings are not joined by lines.
void AddArc(QPainterPath& path, const QPointF& centre, double rx, double ry, double fraction)
{
    const QRectF box(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    path.arcMoveTo(box, 45);
    // Qt's positive angles run counter-clockwise on the screen.
    path.arcTo(box, 45, -360 * fraction);
}
} // namespace

HiliteView::Figure HiliteView::FigureFor(const QRectF& bounds, double padding, double ring, int style)
{
    Figure figure;
    if (ring < 0)
        return figure;
    const double r = std::min(ring, 1.0);
    const QRectF place = bounds.adjusted(padding, padding, -padding, -padding);
    const double x = place.left(), top = place.top(), w = place.width(), h = place.height();
    QPainterPath& path = figure.path;
    switch (style)
    {
    case 0:
    {
        path.moveTo(x + w, top);
        const double s1 = std::min(4 * r, 1.0), s2 = std::min(4 * (r - 0.25), 1.0),
                     s3 = std::min(4 * (r - 0.5), 1.0), s4 = std::min(4 * (r - 0.75), 1.0);
        if (s1 > 0)
            path.lineTo(x + w, top + s1 * h);
        if (s2 > 0)
            path.lineTo(x + w - s2 * w, top + h);
        if (s3 > 0)
            path.lineTo(x, top + h - s3 * h);
        if (s4 > 0)
            path.lineTo(x + s4 * w, top);
        break;
    }
    case 1:
        AddArc(path, place.center(), 0.5 * w, 0.5 * h, r);
        break;
    default:
    {
        const double fractions[3] = {std::min(3 * r, 1.0), std::min(3 * (r - 0.3333), 1.0),
                                     std::min(3 * (r - 0.6666), 1.0)};
        const double scales[3] = {0.5, 0.375, 0.25};
        for (int i = 0; i < 3; ++i)
            if (fractions[i] > 0)
                AddArc(path, place.center(), scales[i] * w, scales[i] * h, fractions[i]);
        break;
    }
    }
    if (!path.isEmpty() && r < 1)
        figure.pen = path.currentPosition();
    return figure;
}

QRegion HiliteView::Covered(const Figure& figure)
{
    QRegion covered;
    if (figure.path.isEmpty())
        return covered;
    QPainterPathStroker stroker;
    // A pixel more than the line, for its antialiased edge.
    stroker.setWidth(kLineWidth + 2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    covered = QRegion(stroker.createStroke(figure.path).toFillPolygon().toPolygon(), Qt::WindingFill);
    if (figure.pen)
    {
        const double r = kPenRadius + 1;
        covered += QRegion(QRectF(figure.pen->x() - r, figure.pen->y() - r, 2 * r, 2 * r).toAlignedRect(),
                           QRegion::Ellipse);
    }
    return covered;
}

void HiliteView::paintEvent(QPaintEvent*)
{
    if (i_ring > 1)
        i_ring = 1;
    const Figure figure = FigureFor(QRectF(rect()), i_padding, i_ring, i_style);
    if (figure.path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = NamedColors::highlightStroke().Resolve();
    QPen pen(colour, kLineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(figure.path);
    if (figure.pen)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(*figure.pen, kPenRadius, kPenRadius);
    }
}
