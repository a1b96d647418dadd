#include "Utility/Tokens/CronParser.h"

#include <array>

#include "XCAF/XErrorHandler.h"

namespace
{

struct Field
{
    const char* name;
    int low;
    int high;
    int stepLimit;
    bool namesAllowed;
    bool months; // which names: months, else weekdays
};

constexpr Field kMinutes{"minutes", 0, 59, 59, false, false};
constexpr Field kHours{"hours", 0, 23, 23, false, false};
constexpr Field kDays{"days", 1, 31, 31, false, false};
constexpr Field kMonths{"months", 1, 12, 12, true, true};
constexpr Field kWeekdays{"DOWs", 0, 7, 7, true, false};
constexpr Field kYears{"years", 2000, 2099, 2099, false, false};

constexpr std::array<const char16_t*, 12> kMonthNames = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                                         u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
constexpr std::array<const char16_t*, 7> kWeekdayNames = {u"SUN", u"MON", u"TUE", u"WED",
                                                          u"THU", u"FRI", u"SAT"};

// Large enough to be out of every range, small enough never to overflow while reading digits.
constexpr int kDigitCap = 1000000000;

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsCronAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// A number, or (where the field allows) a three-letter name. Fails with the message.
std::optional<QString> ReadNumber(QStringView text, const Field& field, bool namesAllowed,
                                  const QString& fieldText, int& value)
{
    if (!text.isEmpty())
    {
        bool digits = true;
        for (const QChar c : text)
            digits = digits && IsAsciiDigit(c);
        if (digits)
        {
            value = 0;
            for (const QChar c : text)
                value = std::min(kDigitCap, value * 10 + (c.unicode() - u'0'));
            return std::nullopt;
        }
    }
    if (namesAllowed && text.size() == 3 && IsCronAsciiLetter(text[0]) && IsCronAsciiLetter(text[1]) &&
        IsCronAsciiLetter(text[2]))
    {
        const QString upper = text.toString().toUpper();
        if (field.months)
        {
            for (size_t i = 0; i < kMonthNames.size(); ++i)
                if (upper == QStringView(kMonthNames[i]))
                {
                    value = int(i) + 1;
                    return std::nullopt;
                }
        }
        else
        {
            for (size_t i = 0; i < kWeekdayNames.size(); ++i)
                if (upper == QStringView(kWeekdayNames[i]))
                {
                    value = int(i);
                    return std::nullopt;
                }
        }
        return QVFormat("Unknown index name %@ in field %@ (%@)", text.toString(), field.name, fieldText);
    }
    return QVFormat("Unrecognizable number %@ in field %@ (%@)", text.toString(), field.name, fieldText);
}

// One element of a field: "*", or a number or range with an optional step.
std::optional<QString> ParseElement(const QString& element, const Field& field, const QString& fieldText,
                                    std::bitset<100>& bits)
{
    int low = field.low;
    int high = field.high;
    int step = 1;
    std::optional<QString> error;
    if (element != u"*")
    {
        const QStringList slashes = element.split(u'/');
        if (slashes.size() > 2)
            error = QVFormat("Too many slashes in %@ in field %@ (%@)", element, field.name, fieldText);
        else
        {
            const QString& range = slashes[0];
            if (range != u"*")
            {
                const QStringList dashes = range.split(u'-');
                if (dashes.size() > 2)
                    error = QVFormat("Too many dashes in %@ in field %@ (%@)", range, field.name, fieldText);
                else
                {
                    error = ReadNumber(dashes[0], field, field.namesAllowed, fieldText, low);
                    if (!error)
                    {
                        high = low;
                        if (dashes.size() == 2)
                            error = ReadNumber(dashes[1], field, field.namesAllowed, fieldText, high);
                    }
                }
            }
            if (!error && slashes.size() == 2)
                error = ReadNumber(slashes[1], field, false, fieldText, step);
        }
        if (error)
            QVLog("CronParser", "%@ %@ ➤ %@", field.name, element, *error);
        else
            QVLog("CronParser", "%@ %@ ➤ %d-%d by %d", field.name, element, low, high, step);
    }
    if (error)
        return error;
    if (low < field.low || low > field.high)
        return QVFormat("Value %d is out of range (%d-%d) in %@ in field %@ (%@)", low, field.low, field.high,
                        element, field.name, fieldText);
    if (high < field.low || high > field.high)
        return QVFormat("Value %d is out of range (%d-%d) in %@ in field %@ (%@)", high, field.low,
                        field.high, element, field.name, fieldText);
    if (step < 1 || step > field.stepLimit)
        return QVFormat("Step %d is out of range (%d-%d) in %@ in field %@ (%@)", step, 1, field.stepLimit,
                        element, field.name, fieldText);
    if (low > high)
        return QVFormat("Low value %d is greater than high value %d in %@ in field %@ (%@)", low, high,
                        element, field.name, fieldText);
    for (int value = low; value <= high; value += step)
        bits.set(size_t(value - field.low));
    return std::nullopt;
}

std::optional<QString> ParseField(const QString& text, const Field& field, std::bitset<100>& bits)
{
    for (const QString& element : text.split(u','))
        if (std::optional<QString> error = ParseElement(element, field, text, bits))
            return error;
    return std::nullopt;
}

uint64_t Low64(const std::bitset<100>& bits)
{
    uint64_t value = 0;
    for (size_t i = 0; i < 64; ++i)
        if (bits.test(i))
            value |= uint64_t(1) << i;
    return value;
}

std::bitset<100> Wide(uint64_t value)
{
    std::bitset<100> bits;
    for (size_t i = 0; i < 64; ++i)
        if ((value >> i) & 1)
            bits.set(i);
    return bits;
}

std::bitset<100> AllOf(int count)
{
    std::bitset<100> bits;
    for (int i = 0; i < count; ++i)
        bits.set(size_t(i));
    return bits;
}

} // namespace

std::optional<QString> CronParser::ParseString(const QString& text, Entry& entry)
{
    entry = Entry();
    const QString trimmed = text.trimmed();
    auto fail = [&entry](QString message)
    {
        entry = Entry();
        return std::optional<QString>(std::move(message));
    };

    if (trimmed.startsWith(u'@'))
    {
        const QString name = trimmed.mid(1).toLower();
        entry.minutes = 1;
        entry.hours = 1;
        entry.days = (uint32_t(1) << 31) - 1;
        entry.months = (1 << 12) - 1;
        entry.weekdays = 0xFF;
        entry.years = AllOf(100);
        entry.matchEither = false;
        if (name == u"yearly" || name == u"annually")
        {
            entry.days = 1;
            entry.months = 1;
        }
        else if (name == u"monthly")
            entry.days = 1;
        else if (name == u"weekly")
            entry.weekdays = 1;
        else if (name == u"daily" || name == u"midnight")
        {
        }
        else if (name == u"noon")
            entry.hours = uint32_t(1) << 12;
        else if (name == u"hourly")
            entry.hours = (uint32_t(1) << 24) - 1;
        else
            return fail(QVFormat("Unknown @ special name @%@", trimmed.mid(1)));
        return std::nullopt;
    }

    QStringList pieces;
    {
        qsizetype start = -1;
        for (qsizetype i = 0; i <= trimmed.size(); ++i)
        {
            const bool separator = i == trimmed.size() || trimmed[i] == u' ' || trimmed[i] == u'\t';
            if (separator && start >= 0)
            {
                pieces.append(trimmed.mid(start, i - start));
                start = -1;
            }
            else if (!separator && start < 0)
                start = i;
        }
    }
    if (pieces.size() < 5)
        return fail(QStringLiteral("Not enough fields (5-6 required)"));
    if (pieces.size() < 6)
        pieces.append(QStringLiteral("*"));

    QString days = pieces[2];
    if (days == u"*")
        entry.matchEither = false;
    else if (days.startsWith(u'-'))
    {
        entry.daysFromEnd = true;
        days.remove(0, 1);
    }
    QString weekdays = pieces[4];
    if (weekdays == u"*")
        entry.matchEither = false;
    else if (weekdays.startsWith(u'+'))
    {
        entry.matchEither = false;
        weekdays.remove(0, 1);
    }

    std::bitset<100> bits[6];
    const std::pair<const QString*, const Field*> fields[6] = {
        {&pieces[0], &kMinutes}, {&pieces[1], &kHours},   {&days, &kDays},
        {&pieces[3], &kMonths},  {&weekdays, &kWeekdays}, {&pieces[5], &kYears},
    };
    for (int i = 0; i < 6; ++i)
        if (std::optional<QString> error = ParseField(*fields[i].first, *fields[i].second, bits[i]))
            return fail(*error);
    if (bits[4].test(0) || bits[4].test(7))
    {
        bits[4].set(0);
        bits[4].set(7);
    }
    entry.minutes = Low64(bits[0]);
    entry.hours = uint32_t(Low64(bits[1]));
    entry.days = uint32_t(Low64(bits[2]));
    entry.months = uint16_t(Low64(bits[3]));
    entry.weekdays = uint8_t(Low64(bits[4]));
    entry.years = bits[5];
    return std::nullopt;
}

QString CronParser::FormatField(const std::bitset<100>& bits, int count, int firstValue, bool twoDigits,
                                const QStringList& names, int starCount)
{
    if (starCount < 0)
        starCount = count;
    bool all = starCount > 0;
    for (int i = 0; i < starCount && all; ++i)
        all = bits.test(size_t(i));
    if (all)
        return QStringLiteral("*");
    const auto write = [&](int i)
    {
        if (i < names.size())
            return names[i];
        return twoDigits ? QVFormat("%02d", firstValue + i) : QString::number(firstValue + i);
    };
    QString result;
    for (int i = 0; i < count; ++i)
    {
        if (!bits.test(size_t(i)))
            continue;
        int last = i;
        while (last + 1 < count && bits.test(size_t(last + 1)))
            ++last;
        if (!result.isEmpty())
            result += u',';
        result += write(i);
        if (last > i)
            result += u'-' + write(last);
        i = last;
    }
    return result;
}

QString CronParser::CanonicalEntryValue(const Entry& entry)
{
    const bool daysRestricted = entry.days != (uint32_t(1) << 31) - 1;
    const bool weekdaysRestricted = entry.weekdays != 0xFF;
    QString result = FormatField(Wide(entry.minutes), 60, 0);
    result += u' ' + FormatField(Wide(entry.hours), 24, 0);
    result += u' ';
    if (entry.daysFromEnd)
        result += u'-';
    result += FormatField(Wide(entry.days), 31, 1);
    result += u' ' + FormatField(Wide(entry.months), 12, 1);
    result += u' ';
    if (!entry.matchEither && daysRestricted && weekdaysRestricted)
        result += u'+';
    result += FormatField(Wide(entry.weekdays), 7, 0, false, {}, 8);
    result += u' ' + FormatField(entry.years, 100, 2000);
    if (entry.matchEither)
        result += QStringLiteral(" (match either Days and DOW)");
    return result;
}

namespace
{
// The one member of a set known to have one; -1 (after the assertion) when it has none.
int CronOnlyMember(const std::bitset<100>& bits, int count)
{
    for (int i = 0; i < count; ++i)
        if (bits.test(size_t(i)))
            return i;
    QVAssertFailed("false");
    return -1;
}

bool CronIsFull(const std::bitset<100>& bits, int count)
{
    for (int i = 0; i < count; ++i)
        if (!bits.test(size_t(i)))
            return false;
    return true;
}
} // namespace

QString CronParser::DisplayEntryValue(const Entry& entry)
{
    static const QStringList weekdayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                             QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                             QStringLiteral("Sat"), QStringLiteral("Sun")};
    static const QStringList monthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                           QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                           QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                           QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const std::bitset<100> minutes = Wide(entry.minutes);
    const std::bitset<100> hours = Wide(entry.hours);
    const std::bitset<100> days = Wide(entry.days);
    const std::bitset<100> months = Wide(entry.months);
    // Sunday may be held as day 0 or day 7.
    const std::bitset<100> weekdays = Wide(entry.weekdays | ((entry.weekdays >> 7) & 1));
    const bool allMinutes = CronIsFull(minutes, 60);
    const bool allHours = CronIsFull(hours, 24);
    const bool allDays = CronIsFull(days, 31);
    const bool allWeekdays = CronIsFull(weekdays, 7);
    const bool oneHour = hours.count() == 1;
    const bool oneMinute = minutes.count() == 1;

    QString result;
    if (allMinutes && allHours)
        result = QStringLiteral("Every minute");
    else if (allMinutes && oneHour)
        result = QVFormat("Every minute of \u201c%d:xx\u201d", CronOnlyMember(hours, 24));
    else if (allHours && oneMinute)
        result = QVFormat("Every hour at \u201cx:%02d\u201d", CronOnlyMember(minutes, 60));
    else
        result = QVFormat("At %@:%@", FormatField(hours, 24, 0), FormatField(minutes, 60, 0, true));

    const QString weekdayText = FormatField(Wide(entry.weekdays), 8, 0, false, weekdayNames, 8);
    const QString dayText = FormatField(days, 31, 1);
    if (entry.matchEither && (allDays || allWeekdays))
        result += QStringLiteral(" every day");
    else if (allDays)
        result += allWeekdays ? QStringLiteral(" every day") : QVFormat(" on %@", weekdayText);
    else
    {
        if (allWeekdays)
            result += QVFormat(" on day %@", dayText);
        else if (entry.matchEither)
            result += QVFormat(" on %@ or day %@", weekdayText, dayText);
        else
            result += QVFormat(" on %@ which is also day %@", weekdayText, dayText);
        if (entry.daysFromEnd)
            result += QStringLiteral(" from end of month");
    }
    result += CronIsFull(months, 12) ? QStringLiteral(" in every month") : QVFormat(" in %@", FormatField(months, 12, 1, false, monthNames));
    if (!CronIsFull(entry.years, 100))
        result += QVFormat(" in %@", FormatField(entry.years, 100, 2000));
    return result;
}
