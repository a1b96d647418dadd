// The part of a text that a range specification picks: a kind and up to two calculations,
// which may read the text's length as LENGTH. Every numeric outcome is clamped into the text,
// never an error.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Utility/Text/QVRange.h"
#include "XCAF/XPlistFields.h"

enum class StringRangeType : int32_t
{
    kAll = 0,
    kTo,
    kFrom,
    kLast,
    kRange,
    kFromTo,
};

inline constexpr const char* kStringRangeTypeNames[] = {"All", "To", "From", "Last", "Range", "FromTo"};
inline constexpr PlistEnum<StringRangeType> kStringRangeTypes{kStringRangeTypeNames, StringRangeType::kAll};

namespace StringRange
{
// How many calculations the kind reads (0, 1 or 2).
int CountTypeValues(StringRangeType type);

// Fills `range` (positions in UTF-16 code units) and returns true; false, leaving `range` as it
// was, when the source or a needed calculation is missing or a calculation fails.
bool FindMatch(QVRange& range, StringRangeType type, const std::optional<QString>& source,
               const std::optional<QString>& first, const std::optional<QString>& second);
} // namespace StringRange
