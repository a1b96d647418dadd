// The integer a text starts with, as a number field reads its text: blanks, an optional sign,
// then digits, the rest ignored ("50+5" is 50); 0 when there are no digits. Saturates at the
// limits of a 32-bit integer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QString>

inline int32_t LeadingInt32(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        negative = text.at(at++) == u'-';
    int64_t value = 0;
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at)
        value = std::min<int64_t>(value * 10 + (text.at(at).unicode() - u'0'), int64_t(1) << 32);
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
