// The one way a calculated double becomes an integer. Values are doubles everywhere in the
// calculation language, but modulo, integer divide, shifts, bitwise operators, indexes and the
// like work on 64-bit integers; a plain cast of a NaN or an out-of-range double is undefined
// behaviour, and so are INT64_MIN / -1 and INT64_MIN % -1. These saturate instead: NaN gives 0,
// anything at or beyond the 64-bit range gives the nearest end of it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace CheckedInteger
{

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Truncated toward zero.
inline int64_t FromDouble(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return kMax;
    if (value <= -9223372036854775808.0)
        return kMin;
    return static_cast<int64_t>(value);
}

// Truncating division; `divisor` must not be 0. The one quotient beyond the range saturates.
inline int64_t Divide(int64_t dividend, int64_t divisor)
{
    if (divisor == -1)
        return dividend == kMin ? kMax : -dividend;
    return dividend / divisor;
}

// Remainder with the sign of the dividend; `divisor` must not be 0.
inline int64_t Modulo(int64_t dividend, int64_t divisor)
{
    if (divisor == -1)
        return 0;
    return dividend % divisor;
}

// The count is taken modulo 64; bits shifted out are lost (no overflow).
inline int64_t ShiftLeft(int64_t value, int64_t count)
{
    return static_cast<int64_t>(static_cast<uint64_t>(value) << (static_cast<uint64_t>(count) & 63));
}

// Arithmetic: the sign is kept.
inline int64_t ShiftRight(int64_t value, int64_t count)
{
    return value >> (static_cast<uint64_t>(count) & 63);
}

} // namespace CheckedInteger
