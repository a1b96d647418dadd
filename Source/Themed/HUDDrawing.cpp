#include "Themed/HUDDrawing.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QtGui/QFontMetricsF>

#include "HIFramework/QVView.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kNamePadding = 24;
constexpr double kNameBoxHeight = 18;

QFont BoldSystemFont(double size)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(size));
    font.setBold(true);
    return font;
}

// A y-up rectangle of `view` in its Qt (y-down) coordinates.
QRectF QtRect(const QVView& view, const QRectF& rect)
{
    return QRectF(rect.x(), view.bounds().height() - rect.y() - rect.height(), rect.width(), rect.height());
}

void DrawCentred(QPainter& painter, const HUDDrawing::StyledText& text, const QRectF& rect)
{
    painter.save();
    painter.setFont(text.font);
    painter.setPen(text.color.Resolve());
    painter.setClipRect(rect);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text.text);
    painter.restore();
}
} // namespace

HUDDrawing::HUDDrawing() : HUDDrawing(NamedColors::huddDefaultBackground())
{
}

HUDDrawing::HUDDrawing(const QVColor& color) : mColor(color)
{
    QVAssertText(mContextSaved == 0, "mContextSaved == 0");
}

HUDDrawing::~HUDDrawing()
{
    QVAssertText(mContextSaved == 0, "mContextSaved == 0");
}

void HUDDrawing::SaveContext(QPainter& painter)
{
    painter.save();
    if (mContextSaved == 0)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    ++mContextSaved;
}

void HUDDrawing::RestoreContext(QPainter& painter)
{
    if (mContextSaved <= 0)
    {
        QVAssertFailed("mContextSaved > 0");
        return;
    }
    --mContextSaved;
    painter.restore();
}

QVColor HUDDrawing::BackgroundColor() const
{
    QVAssertText(mContextSaved, "mContextSaved");
    return mColor;
}

QVColor HUDDrawing::SelectedBackgroundColorDown(bool pressed) const
{
    QVAssertText(mContextSaved, "mContextSaved");
    const QVColor base = mColor;
    return QVColor(DynamicColor::dynamicColorWithBlock([base, pressed] {
        const QColor hsv = base.Resolve().toRgb().toHsv();
        const QColor factor = (pressed ? NamedColors::huddSelectedDownBrightnessFactor()
                                       : NamedColors::huddSelectedBrightnessFactor())
                                  .Resolve()
                                  .toHsv();
        const float brightness = std::clamp(2 * factor.valueF() * hsv.valueF(), 0.0f, 1.0f);
        return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), brightness, std::max(hsv.alphaF(), 0.75f));
    }));
}

QVColor HUDDrawing::SelectedOutlineColorDown(bool pressed, bool dragTarget) const
{
    QVAssertText(mContextSaved, "mContextSaved");
    // The base alpha is the one at the call; the named colour follows the appearance.
    const float alpha = std::max(mColor.Resolve().alphaF(), 0.8f);
    return QVColor(DynamicColor::dynamicColorWithBlock([pressed, dragTarget, alpha] {
        const QVColor named = dragTarget ? NamedColors::huddSelectedOutlineDragTarget()
                              : pressed  ? NamedColors::huddSelectedOutlineDown()
                                         : NamedColors::huddSelectedOutline();
        QColor color = named.Resolve().toRgb();
        color.setAlphaF(alpha);
        return color;
    }));
}

HUDDrawing::StyledText HUDDrawing::GetHUDTitleAttributedString(const QString& text)
{
    return {text, BoldSystemFont(11), NamedColors::huddTitle()};
}

HUDDrawing::StyledText HUDDrawing::GetProgramSwitcherNameAttributedString(const QString& text, bool disabled)
{
    return {text, BoldSystemFont(14), disabled ? NamedColors::huddNameDisabled() : NamedColors::huddName()};
}

double HUDDrawing::TextWidth(const StyledText& text)
{
    return QFontMetricsF(text.font).horizontalAdvance(text.text);
}

double HUDDrawing::GetProgramSwitcherNameWidth(const QString& text)
{
    return TextWidth(GetProgramSwitcherNameAttributedString(text, false)) + kNamePadding;
}

void HUDDrawing::DrawHUDTitle(QPainter& painter, const QVView& view, const QString& text, const QRectF& bounds)
{
    const QRectF band(bounds.x(), bounds.y() + bounds.height() - 19, bounds.width(), 16);
    DrawCentred(painter, GetHUDTitleAttributedString(text), QtRect(view, band));
}

void HUDDrawing::DrawProgramSwitcherName(QPainter& painter, const QVView& view, const QString& text, double left,
                                         double mid, double right, double bottom)
{
    DrawProgramSwitcherName(painter, view, text, left, mid, right, bottom, false, false, false);
}

void HUDDrawing::DrawProgramSwitcherName(QPainter& painter, const QVView& view, const QString& text, double left,
                                         double mid, double right, double bottom, bool selected, bool down,
                                         bool disabled)
{
    const double available = right - left;
    StyledText name = GetProgramSwitcherNameAttributedString(text, disabled);
    double width = TextWidth(name);
    if (width > available - kNamePadding)
    {
        const auto shortened = ShortenNameInMiddle(name.text, [&](const QString& candidate) {
            return TextWidth({candidate, name.font, name.color}) <= available - kNamePadding;
        });
        if (!shortened)
            return;
        name.text = *shortened;
        width = TextWidth(name);
    }
    const QRectF box = NameLabelBox(width, left, mid, right, bottom);
    SaveContext(painter);
    if (selected)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SelectedBackgroundColorDown(down).Resolve());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(QtRect(view, box), box.height() / 2, box.height() / 2);
    }
    DrawCentred(painter, name, QtRect(view, NameTextRect(box, down)));
    RestoreContext(painter);
}

QRectF HUDDrawing::NameLabelBox(double textWidth, double left, double mid, double right, double bottom)
{
    const double boxWidth = textWidth + kNamePadding;
    double x = mid - textWidth / 2 - kNamePadding / 2;
    if (x + boxWidth > right)
        x = right - boxWidth;
    if (x < left)
        x = left;
    if (boxWidth > right - left)
        x = (left + right) / 2 - boxWidth / 2;
    return QRectF(x, bottom, boxWidth, kNameBoxHeight);
}

std::optional<QString> HUDDrawing::ShortenNameInMiddle(const QString& text,
                                                       const std::function<bool(const QString&)>& fits)
{
    QString shortened = text;
    while (!fits(shortened) && shortened.size() >= 3)
    {
        qsizetype start = shortened.size() / 2 - 1;
        qsizetype end = start + 2;
        // Widened to whole grapheme clusters, so an emoji or an accented letter is never split.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shortened);
        finder.setPosition(start);
        if (!finder.isAtBoundary())
            start = std::max<qsizetype>(0, finder.toPreviousBoundary());
        finder.setPosition(end);
        if (!finder.isAtBoundary())
        {
            const qsizetype next = finder.toNextBoundary();
            end = next < 0 ? shortened.size() : next;
        }
        if (end - start < 2)
        {
            QVAssertFailed("r.length >= 2");
            return std::nullopt;
        }
        shortened.replace(start, end - start, QChar(0x2026));
    }
    return shortened;
}

QRectF HUDDrawing::NameTextRect(const QRectF& box, bool down)
{
    return down ? box.translated(1, 0) : box.translated(0, 1);
}
