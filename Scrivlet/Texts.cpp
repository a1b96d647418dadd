#include "Texts.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Scrivlet
{
namespace
{
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kSeconds1904To1970 = 2082844800;
// The seconds whose milliseconds still fit in 64 bits.
constexpr int64_t kLargestSeconds = std::numeric_limits<int64_t>::max() / 1000;
constexpr int64_t kSmallestSeconds = std::numeric_limits<int64_t>::min() / 1000;

// The code point of the UTF-8 sequence at `at` and its length; length 0 where none begins.
struct Decoded
{
    char32_t code = 0;
    size_t length = 0;
};

Decoded Decode(std::string_view bytes, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, code = lead & 0x07;
    else
        return {};
    if (bytes.size() - at < length)
        return {};
    for (size_t k = 1; k < length; ++k)
    {
        const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

// White space as the engine's texts count it: the ASCII controls from tab to carriage return,
// NEL, and the Unicode space, line and paragraph separators.
bool IsSpace(char32_t code)
{
    if (code == 0x20 || (code >= 0x09 && code <= 0x0D))
        return true;
    if (code < 0x80)
        return false;
    return code == 0x85 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 ||
           code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty())
    {
        const Decoded first = Decode(text, 0);
        if (first.length == 0 || !IsSpace(first.code))
            break;
        text.remove_prefix(first.length);
    }
    while (!text.empty())
    {
        // The start of the last sequence: at most three continuation bytes back.
        size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const Decoded last = Decode(text, start);
        if (last.length != text.size() - start || !IsSpace(last.code))
            break;
        text.remove_suffix(last.length);
    }
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [+-]digits, within 64 bits.
std::optional<int64_t> Integer(std::string_view text)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size())
        return std::nullopt;
    uint64_t magnitude = 0;
    for (; at < text.size(); ++at)
    {
        if (!IsDigit(text[at]))
            return std::nullopt;
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, uint64_t(text[at] - '0'), &magnitude))
            return std::nullopt;
    }
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (magnitude > limit)
        return std::nullopt;
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

// [+-](digits[.digits] | .digits)[(e|E)[+-]digits], the minus sign also as U+2212; nullopt for
// anything else (hexadecimal, "inf", group separators).
std::optional<double> Real(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (text.substr(at, 3) == "\xE2\x88\x92")
        {
            plain += '-';
            at += 2;
        }
        else
            plain += text[at];
    }
    size_t at = 0;
    const auto sign = [&] {
        if (at < plain.size() && (plain[at] == '+' || plain[at] == '-'))
            ++at;
    };
    const auto digits = [&] {
        const size_t from = at;
        while (at < plain.size() && IsDigit(plain[at]))
            ++at;
        return at - from;
    };
    sign();
    size_t mantissa = digits();
    if (at < plain.size() && plain[at] == '.')
    {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (at < plain.size() && (plain[at] == 'e' || plain[at] == 'E'))
    {
        ++at;
        sign();
        if (digits() == 0)
            return std::nullopt;
    }
    if (at != plain.size())
        return std::nullopt;
    char* end = nullptr;
    const double real = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size())
        return std::nullopt;
    return real;
}

int64_t FloorDivide(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::string ZeroPadded(int64_t value, size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}
} // namespace

bool ValidUTF8(std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size();)
    {
        const Decoded decoded = Decode(bytes, at);
        if (decoded.length == 0)
            return false;
        at += decoded.length;
    }
    return true;
}

std::u16string UTF16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();)
    {
        const Decoded decoded = Decode(utf8, at);
        if (decoded.length == 0)
        {
            out += u'\uFFFD';
            ++at;
            continue;
        }
        at += decoded.length;
        if (decoded.code < 0x10000)
            out += char16_t(decoded.code);
        else
        {
            out += char16_t(0xD800 + ((decoded.code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((decoded.code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::optional<std::string> DateText(int64_t seconds1904)
{
    int64_t seconds = 0;
    if (__builtin_sub_overflow(seconds1904, kSeconds1904To1970, &seconds) || seconds > kLargestSeconds ||
        seconds < kSmallestSeconds)
        return std::nullopt;
    const int64_t days = FloorDivide(seconds, 86400);
    const int64_t inDay = seconds - days * 86400;
    // Days since 1970-01-01 to a proleptic Gregorian year, month and day (year 0 is 1 BC).
    const int64_t shifted = days + 719468;
    const int64_t era = FloorDivide(shifted, 146097);
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153; // from March
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year <= 0)
        --year;
    // 1970-01-01 was a Thursday.
    const int64_t weekday = days - FloorDivide(days, 7) * 7; // 0: Thursday
    static const char* const kWeekdays[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    std::string text = kWeekdays[weekday];
    text += ", " + std::to_string(day) + " " + kMonths[month - 1] + " ";
    if (year < 0)
        text += '-';
    text += ZeroPadded(year < 0 ? -year : year, 4);
    text += " at " + ZeroPadded(inDay / 3600, 2) + ":" + ZeroPadded(inDay / 60 % 60, 2) + ":" + ZeroPadded(inDay % 60, 2);
    return text;
}

std::optional<int32_t> Int32OfText(std::string_view text)
{
    text = Trimmed(text);
    const auto fits = [](auto number) {
        return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
    };
    if (const std::optional<int64_t> integer = Integer(text))
        return fits(*integer) ? std::optional<int32_t>(int32_t(*integer)) : std::nullopt;
    // A whole number written as a real coerces too.
    const std::optional<double> real = Real(text);
    if (real && std::isfinite(*real) && *real == std::floor(*real) && fits(*real))
        return int32_t(*real);
    return std::nullopt;
}
} // namespace Scrivlet
