#include "Utility/Text/TextMeasurer.h"

#include <algorithm>

#include <QTextBoundaryFinder>

#include "Utility/Text/QVStyledText.h"

namespace
{

std::shared_ptr<const TextMeasurer>& InstalledMeasurer()
{
    static std::shared_ptr<const TextMeasurer> measurer;
    return measurer;
}

bool IsMeasuredLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

TextMeasurer::~TextMeasurer() = default;

QVResult<QImage> TextMeasurer::Draw(const QVStyledText&, double, const std::optional<QColor>&) const
{
    return QVFailure(QStringLiteral("Drawing styled text into an image is not available on this system"));
}

const TextMeasurer& TextMeasurer::Current()
{
    static const FixedWidthTextMeasurer fixed;
    const auto& installed = InstalledMeasurer();
    return installed ? *installed : static_cast<const TextMeasurer&>(fixed);
}

void TextMeasurer::Install(std::shared_ptr<const TextMeasurer> measurer)
{
    InstalledMeasurer() = std::move(measurer);
}

double FixedWidthTextMeasurer::Width(const QVStyledText& text) const
{
    const QString& string = text.String();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    double widest = 0;
    double line = 0;
    qsizetype start = 0;
    while (start < string.size())
    {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = string.size();
        if (IsMeasuredLineBreak(string.at(start)))
            line = 0;
        else
        {
            const double size = text.AttributesAt(start).fontSize;
            line += (size > 0 ? size : kDefaultFontSize) / 2;
            widest = std::max(widest, line);
        }
        start = end;
    }
    return widest;
}
