#include "Utility/Tokens/ICUDateTimeTokens.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QHash>
#include <QStringList>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>

#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CheckedInteger.h"
#include "Utility/Tokens/DateCalculations.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr double kICUDateTimeTokensSecondsFrom1970To2001 = 978307200;

icu::UnicodeString ToICU(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString FromICU(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString FormatUDate(icu::DateFormat* formatter, UDate date)
{
    if (!formatter)
        return QString();
    icu::UnicodeString result;
    formatter->format(date, result);
    return FromICU(result);
}

// One pattern made ready: ICU's formatter, and, where the pattern uses only fields whose text
// is plain digits or the locale's own names (with Latin digits and the Gregorian calendar), the
// pattern split into pieces that are written straight from the calendar's fields. ICU formats
// every number through its general number formatter, which costs more than the rest of a token
// together; the fast path writes the same text.
class CompiledFormat
{
public:
    CompiledFormat(std::unique_ptr<icu::DateFormat> formatter, const icu::Locale& locale)
        : mFormatter(std::move(formatter))
    {
        auto* simple = dynamic_cast<icu::SimpleDateFormat*>(mFormatter.get());
        if (!simple || std::strcmp(mFormatter->getCalendar()->getType(), "gregorian") != 0)
            return;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberingSystem> numbers(icu::NumberingSystem::createInstance(locale, status));
        if (U_FAILURE(status) || !numbers || std::strcmp(numbers->getName(), "latn") != 0)
            return;
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        if (!Split(FromICU(pattern), simple->getDateFormatSymbols()))
            return;
        mCalendar.reset(mFormatter->getCalendar()->clone());
        mFast = mCalendar != nullptr;
    }

    QString Format(UDate date)
    {
        if (!mFast)
            return FormatUDate(mFormatter.get(), date);
        UErrorCode status = U_ZERO_ERROR;
        mCalendar->setTime(date, status);
        int32_t fields[UCAL_FIELD_COUNT] = {};
        for (const UCalendarDateFields field :
             {UCAL_ERA, UCAL_YEAR, UCAL_MONTH, UCAL_DATE, UCAL_HOUR_OF_DAY, UCAL_HOUR, UCAL_MINUTE,
              UCAL_SECOND, UCAL_DAY_OF_WEEK, UCAL_AM_PM})
            fields[field] = mCalendar->get(field, status);
        // Years before the common era are written with an era: ICU's own business.
        if (U_FAILURE(status) || fields[UCAL_ERA] != 1)
            return FormatUDate(mFormatter.get(), date);
        QString result;
        result.reserve(32);
        for (const Piece& piece : mPieces)
        {
            switch (piece.field)
            {
            case 0:
                result += piece.literal;
                break;
            case u'y':
                if (piece.count == 2)
                    AppendNumber(result, fields[UCAL_YEAR] % 100, 2);
                else
                    AppendNumber(result, fields[UCAL_YEAR], piece.count);
                break;
            case u'M':
                if (piece.count >= 3)
                    result +=
                        piece.count == 3 ? mShortMonths[fields[UCAL_MONTH]] : mMonths[fields[UCAL_MONTH]];
                else
                    AppendNumber(result, fields[UCAL_MONTH] + 1, piece.count);
                break;
            case u'd':
                AppendNumber(result, fields[UCAL_DATE], piece.count);
                break;
            case u'H':
                AppendNumber(result, fields[UCAL_HOUR_OF_DAY], piece.count);
                break;
            case u'h':
                AppendNumber(result, fields[UCAL_HOUR] == 0 ? 12 : fields[UCAL_HOUR], piece.count);
                break;
            case u'm':
                AppendNumber(result, fields[UCAL_MINUTE], piece.count);
                break;
            case u's':
                AppendNumber(result, fields[UCAL_SECOND], piece.count);
                break;
            case u'E':
                result += piece.count == 4 ? mWeekdays[fields[UCAL_DAY_OF_WEEK]]
                                           : mShortWeekdays[fields[UCAL_DAY_OF_WEEK]];
                break;
            case u'a':
                result += mAmPm[fields[UCAL_AM_PM]];
                break;
            }
        }
        return result;
    }

private:
    struct Piece
    {
        char16_t field; // 0 for literal text
        int count;
        QString literal;
    };

    static void AppendNumber(QString& result, int32_t value, int width)
    {
        char digits[16];
        int n = 0;
        uint32_t v = uint32_t(value < 0 ? -value : value);
        do
        {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 16);
        if (value < 0)
            result += u'-';
        for (int pad = n; pad < width; ++pad)
            result += u'0';
        while (n > 0)
            result += QChar(digits[--n]);
    }

    static QStringList Names(const icu::UnicodeString* names, int32_t count)
    {
        QStringList list;
        for (int32_t i = 0; i < count; ++i)
            list.append(FromICU(names[i]));
        return list;
    }

    bool Split(const QString& pattern, const icu::DateFormatSymbols* symbols)
    {
        if (!symbols)
            return false;
        using Symbols = icu::DateFormatSymbols;
        // The count is known only after the call.
        const auto names = [](auto get)
        {
            int32_t count = 0;
            const icu::UnicodeString* array = get(count);
            return Names(array, array ? count : 0);
        };
        mMonths = names([&](int32_t& n) { return symbols->getMonths(n, Symbols::FORMAT, Symbols::WIDE); });
        mShortMonths =
            names([&](int32_t& n) { return symbols->getMonths(n, Symbols::FORMAT, Symbols::ABBREVIATED); });
        mWeekdays =
            names([&](int32_t& n) { return symbols->getWeekdays(n, Symbols::FORMAT, Symbols::WIDE); });
        mShortWeekdays =
            names([&](int32_t& n) { return symbols->getWeekdays(n, Symbols::FORMAT, Symbols::ABBREVIATED); });
        mAmPm = names([&](int32_t& n) { return symbols->getAmPmStrings(n); });
        if (mMonths.size() < 12 || mShortMonths.size() < 12 || mWeekdays.size() < 8 ||
            mShortWeekdays.size() < 8 || mAmPm.size() < 2)
            return false;
        QString literal;
        for (qsizetype i = 0; i < pattern.size();)
        {
            const QChar c = pattern[i];
            if (c == u'\'')
            {
                // 'text', with '' for a quote.
                qsizetype j = i + 1;
                if (j < pattern.size() && pattern[j] == u'\'')
                {
                    literal += u'\'';
                    i = j + 1;
                    continue;
                }
                for (; j < pattern.size(); ++j)
                {
                    if (pattern[j] != u'\'')
                        literal += pattern[j];
                    else if (j + 1 < pattern.size() && pattern[j + 1] == u'\'')
                        literal += pattern[j++];
                    else
                        break;
                }
                if (j >= pattern.size())
                    return false;
                i = j + 1;
                continue;
            }
            const char16_t u = c.unicode();
            if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')))
            {
                literal += c;
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            const int run = int(j - i);
            const bool supported =
                ((u == u'y' || u == u'd' || u == u'H' || u == u'h' || u == u'm' || u == u's') && run <= 4) ||
                (u == u'M' && run <= 4) || (u == u'E' && run <= 4) || (u == u'a' && run <= 3);
            if (!supported || (u != u'y' && u != u'M' && u != u'E' && u != u'a' && run > 2))
                return false;
            if (!literal.isEmpty())
                mPieces.push_back({0, 0, std::exchange(literal, QString())});
            mPieces.push_back({u, run, QString()});
            i = j;
        }
        if (!literal.isEmpty())
            mPieces.push_back({0, 0, literal});
        return true;
    }

    std::unique_ptr<icu::DateFormat> mFormatter;
    std::unique_ptr<icu::Calendar> mCalendar;
    bool mFast = false;
    std::vector<Piece> mPieces;
    QStringList mMonths, mShortMonths, mWeekdays, mShortWeekdays, mAmPm;
};

// Formats by pattern (or style), locale and zone generation; bounded. The key is built without
// allocating: a pattern is shared, not copied, and locale names fit std::string's own buffer.
struct FormatKey
{
    char16_t kind; // 'P' pattern, 'S' style
    int style;
    uint64_t zoneGeneration;
    std::string locale;
    QString pattern;

    bool operator==(const FormatKey&) const = default;
};

size_t qHash(const FormatKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.kind, key.style, key.zoneGeneration, QByteArrayView(key.locale), key.pattern);
}

CompiledFormat* CachedFormatter(const FormatKey& key, const icu::Locale& locale,
                                const std::function<icu::DateFormat*()>& make)
{
    thread_local QHash<FormatKey, std::shared_ptr<CompiledFormat>> cache;
    if (const auto found = cache.constFind(key); found != cache.cend())
        return found->get();
    if (cache.size() >= 256)
        cache.clear();
    std::unique_ptr<icu::DateFormat> formatter(make());
    if (!formatter)
        return nullptr;
    auto compiled = std::make_shared<CompiledFormat>(std::move(formatter), locale);
    cache.insert(key, compiled);
    return compiled.get();
}

FormatKey KeyFor(char16_t kind, int style, const QString& pattern, const icu::Locale& locale)
{
    return FormatKey{kind, style, DateCalculations::LocalZoneGeneration(), locale.getName(), pattern};
}

void Credit(float& timeSaved, const QString& result)
{
    timeSaved += float(std::max(10.0, std::floor(0.2 * double(result.size()))));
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
    {u"Seconds", 0},    {u"Minutes", 0},   {u"Hours", 0},   {u"Days", 0},      {u"Weeks", 0},
    {u"Months", 0},     {u"Years", 0},     {u"Sundays", 1}, {u"Mondays", 2},   {u"Tuesdays", 3},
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
        case 0:
            return DateCalculations::AddSeconds(moment, step);
        case 1:
            return DateCalculations::AddMinutes(moment, step);
        case 2:
            return DateCalculations::AddHours(moment, step);
        case 3:
            return DateCalculations::AddDays(moment, step);
        case 4:
            return DateCalculations::AddWeeks(moment, step);
        case 5:
            return DateCalculations::AddMonths(moment, step);
        case 6:
            return DateCalculations::AddYears(moment, step);
        default:
            return DateCalculations::AddDOW(moment, kUnits[i].weekday, direction, step);
        }
    }
    return std::nullopt;
}

} // namespace

QString ICUDateTimeTokens::Format(const QString& pattern, double moment, CachedLazyCleanLocale& locale)
{
    const icu::Locale& icuLocale = locale.Locale();
    CompiledFormat* formatter =
        CachedFormatter(KeyFor(u'P', 0, pattern, icuLocale), icuLocale,
                        [&]() -> icu::DateFormat*
                        {
                            UErrorCode status = U_ZERO_ERROR;
                            auto* made = new icu::SimpleDateFormat(ToICU(pattern), icuLocale, status);
                            if (U_FAILURE(status))
                            {
                                delete made;
                                return nullptr;
                            }
                            return made;
                        });
    return formatter ? formatter->Format((moment + kICUDateTimeTokensSecondsFrom1970To2001) * 1000.0) : QString();
}

std::optional<QString> ICUDateTimeTokens::Style(const QString& name, double moment,
                                                CachedLazyCleanLocale& locale, float& timeSaved)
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
    CompiledFormat* formatter =
        CachedFormatter(KeyFor(u'S', int(date) * 16 + int(time) + 17, QString(), icuLocale), icuLocale,
                        [&] { return icu::DateFormat::createDateTimeInstance(date, time, icuLocale); });
    const QString result =
        formatter ? formatter->Format((moment + kICUDateTimeTokensSecondsFrom1970To2001) * 1000.0).trimmed() : QString();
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
        result = Format(*pattern, seconds - kICUDateTimeTokensSecondsFrom1970To2001, locale);
    }
    else
        return std::nullopt;
    range.length = end - range.location;
    Credit(timeSaved, *result);
    return result;
}
