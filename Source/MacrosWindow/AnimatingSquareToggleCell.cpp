#include "MacrosWindow/AnimatingSquareToggleCell.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "Defines/QVAppearance.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVButton.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QColor HSB(double hue, double saturation, double brightness, double alpha)
{
    return QColor::fromHsvF(float(hue), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(brightness, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)));
}

QColor White(double white)
{
    const float level = float(std::clamp(white, 0.0, 1.0));
    return QColor::fromRgbF(level, level, level, 1);
}
} // namespace

QColor AnimatingSquareToggleCell::AccentColour()
{
    return QVAppearancePalette::PaletteFor(QVAppearance::IsDarkMode()).color(QPalette::Active, QPalette::Highlight);
}

AnimatingSquareToggleCell::Colours AnimatingSquareToggleCell::ColoursFor(bool dark, bool isKey, double s, double d,
                                                                         const QColor& accent)
{
    s = std::clamp(s, 0.0, 1.0);
    d = std::clamp(d, 0.0, 1.0);
    const QColor hsv = accent.toHsv();
    // A grey accent has no hue of its own.
    const double H = std::max(0.0, double(hsv.hsvHueF()));
    const double Sa = hsv.hsvSaturationF();
    const double Br = hsv.valueF();
    const double fs = Sa > 0.4 ? 0.4 * d : 0;
    Colours colours;
    if (dark)
    {
        colours.frame = HSB(H, fs, 0.33 + 0.3 * d, 1);
        colours.strike = HSB(H, fs, 0.33 + 0.3 * d, 1 - s);
        colours.text = isKey ? White(0.6 + 0.3 * s) : White(0.5 + 0.4 * s);
        colours.fill = isKey ? HSB(H, Sa * s, 0.2 + 0.8 * Br * s + 0.2 * d, 1) : HSB(H, 0, 0.2 + 0.25 * s, 1);
    }
    else
    {
        colours.frame = HSB(H, fs, 0.68, 1);
        colours.strike = HSB(H, fs, 0.68, 1 - s);
        colours.text = isKey ? White(0.4 + 0.6 * s) : White(0.4 - 0.4 * s);
        colours.fill = isKey ? HSB(H, Sa * s, 1 - (1 - Br) * s - 0.2 * d, 1) : HSB(H, 0, 1 - 0.15 * s, 1);
    }
    return colours;
}

void AnimatingSquareToggleCell::drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& F, bool, bool isKey,
                                                           double state, double down)
{
    QVButton* button = controlView();
    QVAssertText(!button || button->isEnabled(), "self.enabled");
    state = std::clamp(state, 0.0, 1.0);
    down = std::clamp(down, 0.0, 1.0);
    if (!isKey)
        QVAssertText(down < 0.1, "down < 0.1");
    const Colours colours = ColoursFor(QVAppearance::IsDarkMode(), isKey, state, down, AccentColour());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(F, colours.fill);
    QPen framePen(colours.frame, 1 + 2 * down);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(F.adjusted(0.5, 0.5, -0.5, -0.5));

    if (button && !button->title().isEmpty())
    {
        // Text reads upright whichever way the view counts y: its box goes through the painter's
        // transform, and the text is drawn without it.
        const QRectF box = painter.transform().mapRect(F.translated(0, 3));
        painter.save();
        painter.resetTransform();
        const QFont font = QApplication::font(button);
        painter.setFont(font);
        painter.setPen(colours.text);
        const QString title =
            QFontMetricsF(font).elidedText(button->title(), Qt::ElideMiddle, box.width());
        painter.drawText(box, Qt::AlignCenter, title);
        painter.restore();
    }

    painter.setPen(QPen(colours.strike, 1));
    painter.drawLine(QPointF(F.x() + F.width() - 0.5, F.y() + 0.5), QPointF(F.x() + 0.5, F.y() + F.height() - 0.5));
    painter.restore();
}
