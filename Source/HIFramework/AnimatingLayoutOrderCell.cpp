#include "HIFramework/AnimatingLayoutOrderCell.h"

#include <algorithm>

#include <QPainter>

#include "HIFramework/QVButton.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
struct GlyphPoint
{
    QPointF off; // state 0, column first
    QPointF on;  // state 1, row first
};

// Grid points of the glyph, in drawing order.
constexpr int kBodyStart = 0, kBodyLine = 1, kCurve1Control = 2, kCurve1End = 3, kCurve2Control = 4,
              kCurve2End = 5, kBodyEnd = 6, kHead1 = 7, kHead2 = 8, kHead3 = 9;
const GlyphPoint kGlyph[] = {
    {{4, 13}, {3, 12}}, {{4, 6}, {10, 12}},     {{4, 3}, {13, 12}}, {{8, 8}, {8, 8}},   {{12, 13}, {3, 4}},
    {{12, 10}, {6, 4}}, {{12, 4.5}, {11.5, 4}}, {{12, 3}, {13, 4}}, {{15, 6}, {10, 1}}, {{9, 6}, {10, 7}},
};

class Glyph
{
public:
    Glyph(const QRectF& frame, bool flipped, double state)
        : mFrame(frame), mFlipped(flipped), mState(std::clamp(state, 0.0, 1.0))
    {
    }
    QPointF operator[](int index) const
    {
        const GlyphPoint& p = kGlyph[index];
        const QPointF grid = p.off + (p.on - p.off) * mState;
        const double x = mFrame.x() + grid.x() * mFrame.width() / 16;
        double y = mFrame.y() + grid.y() * mFrame.height() / 16;
        if (mFlipped)
            y = mFrame.y() + mFrame.height() - y;
        return QPointF(x, y);
    }

private:
    QRectF mFrame;
    bool mFlipped;
    double mState;
};
} // namespace

QPainterPath AnimatingLayoutOrderCell::ArrowBody(const QRectF& frame, bool flipped, double state)
{
    const Glyph g(frame, flipped, state);
    QPainterPath path(g[kBodyStart]);
    path.lineTo(g[kBodyLine]);
    path.cubicTo(g[kCurve1Control], g[kCurve1Control], g[kCurve1End]);
    path.cubicTo(g[kCurve2Control], g[kCurve2Control], g[kCurve2End]);
    path.lineTo(g[kBodyEnd]);
    return path;
}

QPolygonF AnimatingLayoutOrderCell::ArrowHead(const QRectF& frame, bool flipped, double state)
{
    const Glyph g(frame, flipped, state);
    return QPolygonF({g[kHead1], g[kHead2], g[kHead3], g[kHead1]});
}

void AnimatingLayoutOrderCell::drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame,
                                                          bool flipped, bool, double state, double down)
{
    down = std::clamp(down, 0.0, 1.0);
    const bool enabled = !controlView() || controlView()->isEnabled();
    const QColor border =
        enabled ? NamedColors::aloBorderEnabled().Resolve() : NamedColors::aloBorderDisabled().Resolve();
    const QColor background = enabled ? NamedColors::aloBackgroundEnabledBlended(float(down))
                                      : NamedColors::aloBackgroundDisabled().Resolve();
    const QColor stroke = enabled ? NamedColors::aloStrokeEnabledBlended(float(down))
                                  : NamedColors::aloStrokeDisabled().Resolve();
    const double unit = frame.width() / 16;
    const double unitY = frame.height() / 16;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The body: a rounded rectangle inset by half the border width on every side.
    const double w = 0.6 + 0.5 * down;
    const QRectF body(frame.x() + w / 2 * unit, frame.y() + w / 2 * unitY, (16 - w) * unit, (16 - w) * unitY);
    QPainterPath rounded;
    rounded.addRoundedRect(body, 3 * unit, 3 * unit);
    if (background.isValid())
        painter.fillPath(rounded, background);
    painter.strokePath(rounded, QPen(border, w * unit));

    QPen pen(stroke, 1.5 * unit);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(ArrowBody(frame, flipped, state), pen);
    QPainterPath head;
    head.addPolygon(ArrowHead(frame, flipped, state));
    head.closeSubpath();
    painter.fillPath(head, stroke);
    painter.restore();
}
