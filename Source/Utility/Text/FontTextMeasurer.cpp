#include "Utility/Text/FontTextMeasurer.h"

#include <algorithm>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <cmath>

#include "Defines/LargeText.h"
#include "Utility/Colors/QVColorForms.h"
#include "Utility/Text/QVStyledText.h"

namespace
{
bool IsLineBreakInFontTextMeasurer(QChar c)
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
QColor Drawn(const QVTextColor& colour)
{
    if (colour.kind == QVTextColor::Kind::kLabel)
        return qvr::LabelColor().Resolve();
    QColor drawn(colour.red, colour.green, colour.blue);
    drawn.setAlphaF(colour.alpha);
    return drawn;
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
        while (end < string.size() && !IsLineBreakInFontTextMeasurer(string[end]) && text.AttributesAt(end) == attributes)
            ++end;
        if (end > at)
        {
            const double size = attributes.fontSize > 0 ? attributes.fontSize : FixedWidthTextMeasurer::kDefaultFontSize;
            line += QFontMetricsF(FontFor(attributes, ScaledFontSize(size))).horizontalAdvance(string.mid(at, end - at));
        }
        if (end < string.size() && IsLineBreakInFontTextMeasurer(string[end]))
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

QVResult<QImage> FontTextMeasurer::Draw(const QVStyledText& text, double width,
                                        const std::optional<QColor>& background) const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !(width > 0) || width > 32767)
        return TextMeasurer::Draw(text, width, background);
    // Lines are broken by the document's own line layout, each run in the font it is measured in.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(width);
    QTextCursor cursor(&document);
    const QString& string = text.String();
    qsizetype at = 0;
    while (at < string.size())
    {
        const QVTextAttributes attributes = text.AttributesAt(at);
        qsizetype end = at + 1;
        while (end < string.size() && text.AttributesAt(end) == attributes)
            ++end;
        QTextCharFormat format;
        const double size = attributes.fontSize > 0 ? attributes.fontSize : FixedWidthTextMeasurer::kDefaultFontSize;
        format.setFont(FontFor(attributes, ScaledFontSize(size)));
        format.setForeground(attributes.foreground ? Drawn(*attributes.foreground) : qvr::LabelColor().Resolve());
        if (attributes.background)
            format.setBackground(Drawn(*attributes.background));
        // Line breaks of every kind become paragraph breaks, as the text's own lines.
        QString segment = string.mid(at, end - at);
        segment.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
        for (QChar& c : segment)
            if (IsLineBreakInFontTextMeasurer(c))
                c = QChar::ParagraphSeparator;
        cursor.insertText(segment, format);
        at = end;
    }
    const int pixelWidth = int(std::ceil(width));
    const int pixelHeight = int(std::ceil(document.size().height()));
    if (pixelHeight <= 0 || pixelHeight > 32767)
        return QVFailure(QStringLiteral("The text is too tall to draw into an image"));
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(background ? *background : QColor(Qt::transparent));
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    return image;
}
