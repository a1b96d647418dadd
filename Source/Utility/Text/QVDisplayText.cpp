#include "Utility/Text/QVDisplayText.h"

#include <algorithm>
#include <cmath>

#include <QTextBoundaryFinder>

#include "Platform/QVFormat.h"
#include "Platform/Workspace.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

QString FormatKey(const char* key, long long amount)
{
    return QVFormat(qvr::localized(QLatin1String(key)), amount);
}

bool IsNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

namespace qvr
{

QString stringWithTimeInSeconds(unsigned long s)
{
    if (s == 1)
        return FormatKey("UnitsIn1Second", 0);
    if (s % 60 != 0)
        return FormatKey("UnitsInSeconds", (long long)s);
    if (s == 60)
        return FormatKey("UnitsIn1Minute", 0);
    if (s % 3600 != 0)
        return FormatKey("UnitsInMinutes", (long long)(s / 60));
    if (s == 3600)
        return FormatKey("UnitsIn1Hour", 0);
    if (s % 86400 != 0)
        return FormatKey("UnitsInHours", (long long)(s / 3600));
    if (s == 86400)
        return FormatKey("UnitsIn1Day", 0);
    return FormatKey("UnitsInDays", (long long)(s / 86400));
}

QString stringWithTimeSaved(double x)
{
    // Each unit takes over at 2.6 of itself.
    struct Unit
    {
        double from;
        double seconds;
        const char* key;
    };
    static constexpr Unit kUnits[] = {
        {82049760.0, 31557600.0, "TimeSavedTimeFormat_Years"}, // a year of 365.25 days
        {6829056.0, 2626560.0, "TimeSavedTimeFormat_Months"},  // a month of 30.4 days
        {224640.0, 86400.0, "TimeSavedTimeFormat_Days"},       {9360.0, 3600.0, "TimeSavedTimeFormat_Hours"},
        {156.0, 60.0, "TimeSavedTimeFormat_Minutes"},          {2.6, 1.0, "TimeSavedTimeFormat_Seconds"},
    };
    for (const Unit& unit : kUnits)
        if (x >= unit.from)
            return FormatKey(unit.key, std::llround(float(x / unit.seconds)));
    if (x >= 0.1)
        return FormatKey("TimeSavedTimeFormat_Little", 0);
    return FormatKey("TimeSavedTimeFormat_None", 0);
}

QString stringWithNumber(int32_t count, const QString& singleFormatKey, const QString& pluralFormatKey)
{
    if (count == 1)
        return localized(singleFormatKey);
    return QVFormat(localized(pluralFormatKey), static_cast<unsigned long>(static_cast<uint32_t>(count)));
}

QString stringWithRatingStars(unsigned rating, bool full)
{
    if (rating > 100)
    {
        QVAssertMessage(rating <= 100, "rating from 0 to 100");
        rating = 100;
    }
    if (rating <= 9 && !full)
        return QStringLiteral("0");
    QString stars(qsizetype(rating / 20), QChar(0x2605));
    if ((rating / 10) % 2 == 1)
        stars += QChar(0x00BD);
    if (full)
        while (stars.size() < 5)
            stars += QChar(0x2606);
    return stars;
}

QString computerName()
{
    const QString name = Platform::ComputerName();
    return name.isEmpty() ? QStringLiteral("Unknown Mac") : name;
}

QString qvr_cleanName(const QString& text)
{
    // Every macro and group name passes here on each load, and hardly any holds a line break:
    // those skip the regular expression (\R matches exactly the characters IsNewline accepts).
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return IsNewline(c.unicode()); }))
        return text;
    return stringByReplacingOccurrencesOfRegex(text, QStringLiteral("\\R"), QString(QLatin1String("")));
}

QString qvr_summaryText(const QString& text, qsizetype maximumLength)
{
    const qsizetype n = text.size();
    qsizetype lineBreak = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (IsNewline(text[i].unicode()))
        {
            lineBreak = i;
            break;
        }
    if (lineBreak >= 0 && lineBreak < maximumLength)
    {
        const char* key = lineBreak == n - 1 ? "aSummaryReturnFormat" : "aSummaryTextFormat";
        return QVFormat(localized(QLatin1String(key)), text.left(lineBreak));
    }
    if (n > maximumLength)
    {
        // Cut at the start of the composed character that holds the maximum index.
        qsizetype cut = std::max<qsizetype>(0, maximumLength);
        // Between two ASCII characters other than CR LF there is always a boundary; finding one
        // elsewhere analyses the whole text, which descriptions of long texts would pay each time.
        const char16_t before = cut > 0 ? text[cut - 1].unicode() : 0;
        const char16_t after = text[cut].unicode();
        const bool simple =
            cut == 0 || (before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n'));
        if (!simple)
        {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            finder.setPosition(cut);
            if (!finder.isAtBoundary())
                cut = std::max<qsizetype>(0, finder.toPreviousBoundary());
        }
        return QVFormat(localized(QStringLiteral("aSummaryTextFormat")), text.left(cut));
    }
    return text;
}

QString qvr_uppercaseFirstString(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(QChar::toUpper(text[0].unicode())) + text.mid(1);
}

QString qvr_stringByReversingCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = text.size();
    finder.toEnd();
    while (end > 0)
    {
        qsizetype start = finder.toPreviousBoundary();
        if (start < 0)
            start = 0;
        out += QStringView(text).mid(start, end - start);
        end = start;
    }
    return out;
}

bool qvr_containsNonWhiteSpace(const QString& text)
{
    return isMatchedByRegex(text, QStringLiteral("\\S"));
}

} // namespace qvr
