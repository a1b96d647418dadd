// The width of a pick-by-name window, saved by keyword.
#pragma once

#include <cstdint>

#include "XCAF/XPlistFields.h"

namespace ByNameWidth
{
enum Type : int32_t
{
    kAutomatic = 0, // the window's own width
    kNarrow = 1,    // 300 points
    kNormal = 2,    // 500 points
    kWide = 3,      // 750 points
};
inline constexpr const char* kNames[] = {"Automatic", "Narrow", "Normal", "Wide"};
inline constexpr PlistEnum<Type> kTypes{kNames, kNormal};
} // namespace ByNameWidth
