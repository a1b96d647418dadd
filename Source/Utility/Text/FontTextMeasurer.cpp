#include "Utility/Text/FontTextMeasurer.h"

#include <algorithm>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>

#include "Defines/LargeText.h"
#include "Utility/Text/QVStyledText.h"

namespace
{
bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

QFont FontFor(const QVTextAttributes& attributes, double scaledSize)
{
    QFont font;
    if (!attributes.fontFamily.isEmpty())
        font.setFamily(attributes.fontFamily);
    font.setPointSizeF(scaledSize);
    font.setBold(attributes.bold);
    font.setItalic(attributes.italic);
    font.setUnderline(attributes.underline);
    return font;
}
} // namespace

double FontTextMeasurer::Width(const QVStyledText& text) const
{
    const QString& string = text.String();
    double widest = 0;
    double line = 0;
    // Each run measured in its own font, split at line breaks.
    qsizetype at = 0;
    while (at < string.size())
    {
        const QVTextAttributes attributes = text.AttributesAt(at);
        qsizetype end = at;
        while (end < string.size() && !IsLineBreak(string[end]) && text.AttributesAt(end) == attributes)
            ++end;
        if (end > at)
        {
            const double size = attributes.fontSize > 0 ? attributes.fontSize : FixedWidthTextMeasurer::kDefaultFontSize;
            line += QFontMetricsF(FontFor(attributes, ScaledFontSize(size))).horizontalAdvance(string.mid(at, end - at));
        }
        if (end < string.size() && IsLineBreak(string[end]))
        {
            widest = std::max(widest, line);
            line = 0;
            ++end;
        }
        at = end;
    }
    return std::max(widest, line);
}

double FontTextMeasurer::ScaledFontSize(double points) const
{
    return LargeText::Scale(static_cast<float>(points));
}

bool FontTextMeasurer::InstallIfPossible()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    Install(std::make_shared<FontTextMeasurer>());
    return true;
}
