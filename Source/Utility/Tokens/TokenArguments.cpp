#include "Utility/Tokens/TokenArguments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/CheckedInteger.h"

namespace
{

qsizetype Bracketed(const QString& text, qsizetype from, const BracketedStrings::BracketSet& brackets,
                    QString& argument)
{
    const QVRange range = BracketedStrings::GetBracketedRange(text, from, u'%', brackets);
    if (range.location == kQVNotFound || range.length <= 0)
        return -1;
    argument = text.mid(from, range.length - 1);
    return range.end();
}

// The locale numbers are shown in: LC_ALL, LC_NUMERIC or LANG, without its character set; the
// C and POSIX locales read as American English.
const char* NumberLocale()
{
    static const std::string locale = []
    {
        std::string name;
        for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
            if (const char* value = std::getenv(variable); value && *value)
            {
                name = value;
                break;
            }
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX")
            name = "en_US";
        return name;
    }();
    return locale.c_str();
}

struct NumberFormatCloser
{
    void operator()(UNumberFormat* format) const { unum_close(format); }
};

std::optional<UNumberFormatStyle> NamedStyle(const QString& word)
{
    static const struct
    {
        const char* name;
        UNumberFormatStyle style;
    } kStyles[] = {
        {"Decimal", UNUM_DECIMAL},
        {"Currency", UNUM_CURRENCY},
        {"Percent", UNUM_PERCENT},
        {"Scientific", UNUM_SCIENTIFIC},
        {"Ordinal", UNUM_ORDINAL},
        {"CurrencyISOCode", UNUM_CURRENCY_ISO},
        {"CurrencyPlural", UNUM_CURRENCY_PLURAL},
        {"CurrencyAccounting", UNUM_CURRENCY_ACCOUNTING},
    };
    for (const auto& entry : kStyles)
        if (word.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.style;
    return std::nullopt;
}

} // namespace

namespace TokenArguments
{

qsizetype ToNextPercent(const QString& text, qsizetype from, QString& argument)
{
    const qsizetype percent = text.indexOf(u'%', from);
    if (percent < 0)
        return -1;
    argument = text.mid(from, percent - from);
    return percent + 1;
}

qsizetype ToNextPercentOnLine(const QString& text, qsizetype from, QString& argument)
{
    qsizetype i = from;
    while (i < text.size() && text.at(i) != u'%' && text.at(i) != u'\r' && text.at(i) != u'\n')
        ++i;
    if (i == from || i >= text.size() || text.at(i) != u'%')
        return -1;
    argument = text.mid(from, i - from);
    return i + 1;
}

qsizetype Calculation(const QString& text, qsizetype from, QString& argument)
{
    return Bracketed(text, from, BracketedStrings::CalculationBrackets(), argument);
}

qsizetype JSONPath(const QString& text, qsizetype from, QString& argument)
{
    return Bracketed(text, from, BracketedStrings::JSONBrackets(), argument);
}

QString BaseText(double value, int base, int width)
{
    const int64_t rounded = CheckedInteger::FromDouble(std::round(value));
    uint64_t magnitude = rounded < 0 ? uint64_t(0) - uint64_t(rounded) : uint64_t(rounded);
    static const char kDigits[] = "0123456789ABCDEF";
    char buffer[65];
    int length = 0;
    do
    {
        buffer[length++] = kDigits[magnitude % uint64_t(base)];
        magnitude /= uint64_t(base);
    } while (magnitude != 0);
    QString text;
    text.reserve(std::max(length, width) + 1);
    if (rounded < 0)
        text.append(u'-');
    for (int pad = length; pad < width; ++pad)
        text.append(u'0');
    while (length > 0)
        text.append(QLatin1Char(buffer[--length]));
    return text;
}

std::optional<QString> FormatNumber(double value, const QString& format)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UNumberFormat, NumberFormatCloser> formatter;
    if (const std::optional<UNumberFormatStyle> style = NamedStyle(format))
        formatter.reset(unum_open(*style, nullptr, 0, NumberLocale(), nullptr, &status));
    else
        formatter.reset(unum_open(UNUM_PATTERN_DECIMAL, reinterpret_cast<const UChar*>(format.utf16()),
                                  int32_t(format.size()), NumberLocale(), nullptr, &status));
    if (U_FAILURE(status) || !formatter)
        return std::nullopt;
    UChar buffer[256];
    status = U_ZERO_ERROR;
    const int32_t length = unum_formatDouble(formatter.get(), value, buffer, 256, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
    {
        QString text(length, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        unum_formatDouble(formatter.get(), value, reinterpret_cast<UChar*>(text.data()), length, nullptr,
                          &status);
        if (U_FAILURE(status))
            return std::nullopt;
        return text;
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

} // namespace TokenArguments
