// The text work of the compile filter without Qt: checking and converting UTF-8, the readable
// form of a date and reading a whole number from a text. Each gives what the engine's own
// text classes give for the same input, so a script's result reads the same everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Scrivlet
{
// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUTF8(std::string_view bytes);

// UTF-16 of UTF-8; each byte that does not begin a valid sequence becomes U+FFFD.
std::u16string UTF16(std::string_view utf8);

// "Friday, 1 January 2021 at 00:00:00" for a count of seconds since 1 January 1904 UTC, with a
// proleptic Gregorian calendar that has no year 0 (the year before 1 is -1, written "-0001");
// nullopt where the date cannot be held (more than about 292 million years away).
std::optional<std::string> DateText(int64_t seconds1904);

// The text, without white space at either end, read as a decimal integer, or else as a real
// ("1e3", "5.", "−7") that is whole; nullopt when it is neither or lies outside 32 bits.
std::optional<int32_t> Int32OfText(std::string_view text);
} // namespace Scrivlet
