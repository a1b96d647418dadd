#include "Utility/Tokens/ICUDateTimeTokens.h"

#include <cmath>
#include <memory>

#include <QHash>

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CheckedInteger.h"
#include "Utility/Tokens/DateCalculations.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr double kSecondsFrom1970To2001 = 978307200;

icu::UnicodeString ToICU(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString FromICU(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Formatters by pattern (or style), locale and zone generation; bounded.
icu::DateFormat* CachedFormatter(const QString& key, const std::function<icu::DateFormat*()>& make)
{
    thread_local QHash<QString, std::shared_ptr<icu::DateFormat>> cache;
    if (const auto found = cache.constFind(key); found != cache.cend())
        return found->get();
    if (cache.size() >= 256)
        cache.clear();
    std::shared_ptr<icu::DateFormat> formatter(make());
    if (!formatter)
        return nullptr;
    cache.insert(key, formatter);
    return formatter.get();
}

QString CacheKey(QChar kind, const QString& detail, const icu::Locale& locale)
{
    return QString(kind) + QString::number(DateCalculations::LocalZoneGeneration()) + u'\x1F' +
           QString::fromLatin1(locale.getName()) + u'\x1F' + detail;
}

void Credit(float& timeSaved, const QString& result)
{
    timeSaved += float(std::max(10.0, std::floor(0.2 * double(result.size()))));
}

QString FormatUDate(icu::DateFormat* formatter, UDate date)
{
    if (!formatter)
        return QString();
    icu::UnicodeString result;
    formatter->format(date, result);
    return FromICU(result);
}

// A pattern at `start`: one or more characters, no "%" or line break, then "%". Gives the
// pattern and moves `end` past the "%".
std::optional<QString> PatternAt(const QString& text, qsizetype start, qsizetype& end)
{
    qsizetype i = start;
    while (i < text.size() && text[i] != u'%' && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    if (i == start || i >= text.size() || text[i] != u'%')
        return std::nullopt;
    end = i + 1;
    return text.mid(start, i - start);
}

// A calculation argument at `start`, ending at the first "%" outside brackets on the line.
std::optional<QString> CalculationAt(const QString& text, qsizetype start, qsizetype& end)
{
    const QVRange found =
        BracketedStrings::GetBracketedRange(text, start, u'%', BracketedStrings::CalculationBrackets());
    if (found.location == kQVNotFound || found.length <= 0)
        return std::nullopt;
    end = found.end();
    return text.mid(found.location, found.length - 1);
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

struct Unit
{
    const char16_t* plural;
    int weekday; // 0: not a weekday
};
// Seconds … Years, then Sundays … Saturdays, in the order they are tried.
constexpr Unit kUnits[] = {
    {u"Seconds", 0},  {u"Minutes", 0},  {u"Hours", 0},     {u"Days", 0},      {u"Weeks", 0},
    {u"Months", 0},   {u"Years", 0},    {u"Sundays", 1},   {u"Mondays", 2},   {u"Tuesdays", 3},
    {u"Wednesdays", 4}, {u"Thursdays", 5}, {u"Fridays", 6}, {u"Saturdays", 7},
};

std::optional<double> Move(double moment, const QString& unit, int32_t step, int32_t direction)
{
    for (size_t i = 0; i < std::size(kUnits); ++i)
    {
        const QStringView plural(kUnits[i].plural);
        if (unit.compare(plural, Qt::CaseInsensitive) != 0 &&
            unit.compare(plural.chopped(1), Qt::CaseInsensitive) != 0)
            continue;
        switch (i)
        {
        case 0: return DateCalculations::AddSeconds(moment, step);
        case 1: return DateCalculations::AddMinutes(moment, step);
        case 2: return DateCalculations::AddHours(moment, step);
        case 3: return DateCalculations::AddDays(moment, step);
        case 4: return DateCalculations::AddWeeks(moment, step);
        case 5: return DateCalculations::AddMonths(moment, step);
        case 6: return DateCalculations::AddYears(moment, step);
        default: return DateCalculations::AddDOW(moment, kUnits[i].weekday, direction, step);
        }
    }
    return std::nullopt;
}

} // namespace

QString ICUDateTimeTokens::Format(const QString& pattern, double moment, CachedLazyCleanLocale& locale)
{
    const icu::Locale& icuLocale = locale.Locale();
    icu::DateFormat* formatter = CachedFormatter(CacheKey(u'P', pattern, icuLocale),
                                                 [&]() -> icu::DateFormat*
                                                 {
                                                     UErrorCode status = U_ZERO_ERROR;
                                                     auto* made = new icu::SimpleDateFormat(
                                                         ToICU(pattern), icuLocale, status);
                                                     if (U_FAILURE(status))
                                                     {
                                                         delete made;
                                                         return nullptr;
                                                     }
                                                     return made;
                                                 });
    return FormatUDate(formatter, (moment + kSecondsFrom1970To2001) * 1000.0);
}

std::optional<QString> ICUDateTimeTokens::Style(const QString& name, double moment, CachedLazyCleanLocale& locale,
                                                float& timeSaved)
{
    using Style = icu::DateFormat::EStyle;
    Style date = icu::DateFormat::kNone;
    Style time = icu::DateFormat::kNone;
    if (name == u"LongDate")
        date = icu::DateFormat::kFull;
    else if (name == u"ShortDate")
        date = icu::DateFormat::kLong;
    else if (name == u"NumberDate")
        date = icu::DateFormat::kShort;
    else if (name == u"LongTime")
        time = icu::DateFormat::kMedium;
    else if (name == u"ShortTime")
        time = icu::DateFormat::kShort;
    else
        return std::nullopt;
    const icu::Locale& icuLocale = locale.Locale();
    icu::DateFormat* formatter =
        CachedFormatter(CacheKey(u'S', QString::number(int(date) * 16 + int(time) + 17), icuLocale),
                        [&] { return icu::DateFormat::createDateTimeInstance(date, time, icuLocale); });
    const QString result = FormatUDate(formatter, (moment + kSecondsFrom1970To2001) * 1000.0).trimmed();
    Credit(timeSaved, result);
    return result;
}

std::optional<QString> ICUDateTimeTokens::Pattern(const QString& name, const QString& text, QVRange& range,
                                                  double moment, CachedLazyCleanLocale& locale,
                                                  const QVariantMap* context, float& timeSaved)
{
    const qsizetype start = range.end();
    qsizetype end = start;
    std::optional<QString> result;
    if (name == u"ICUDateTime")
    {
        const std::optional<QString> pattern = PatternAt(text, start, end);
        if (!pattern)
            return std::nullopt;
        result = Format(*pattern, moment, locale);
    }
    else if (name == u"ICUDateTimePlus" || name == u"ICUDateTimeMinus")
    {
        const std::optional<QString> amount = CalculationAt(text, start, end);
        if (!amount)
            return std::nullopt;
        qsizetype unitEnd = end;
        while (unitEnd < text.size() && IsAsciiLetter(text[unitEnd]))
            ++unitEnd;
        if (unitEnd == end || unitEnd >= text.size() || text[unitEnd] != u'%')
            return std::nullopt;
        const QString unit = text.mid(end, unitEnd - end);
        const std::optional<QString> pattern = PatternAt(text, unitEnd + 1, end);
        if (!pattern)
            return std::nullopt;
        double m = 0;
        if (!Calculate::CalculateValue(*amount, m, context))
            return std::nullopt;
        const int32_t d = name == u"ICUDateTimePlus" ? 1 : -1;
        const int64_t whole = CheckedInteger::FromDouble(double(d) * m);
        const int32_t step = int32_t(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
        const int32_t direction = m >= 0 ? d : -d;
        const std::optional<double> moved = Move(moment, unit, step, direction);
        if (!moved)
        {
            QVLog("display", "Unknown delta size for ICUDateTimePlus (%@)", unit);
            return std::nullopt;
        }
        result = Format(*pattern, *moved, locale);
    }
    else if (name == u"ICUDateTimeFor")
    {
        const std::optional<QString> time = CalculationAt(text, start, end);
        if (!time)
            return std::nullopt;
        const std::optional<QString> pattern = PatternAt(text, end, end);
        if (!pattern)
            return std::nullopt;
        double seconds = 0;
        if (!Calculate::CalculateValue(*time, seconds, context))
            return std::nullopt;
        result = Format(*pattern, seconds - kSecondsFrom1970To2001, locale);
    }
    else
        return std::nullopt;
    range.length = end - range.location;
    Credit(timeSaved, *result);
    return result;
}
