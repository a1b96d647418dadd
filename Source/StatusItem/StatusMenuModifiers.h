// A panel's click on a status item's menu carries no modifiers: the keyboard's state at that
// moment stands for them (Cocoa form; none when the desktop cannot tell).
#pragma once

#include <cstdint>

namespace StatusMenuModifiers
{
inline constexpr uint64_t kShift = 0x20000;
inline constexpr uint64_t kControl = 0x40000;
inline constexpr uint64_t kOption = 0x80000;
inline constexpr uint64_t kCommand = 0x100000;

uint64_t Held();
} // namespace StatusMenuModifiers
