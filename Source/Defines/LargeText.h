// The user's text size: font sizes and layout metrics of both applications' windows scale by the
// stored size over the default 11, held to 6..33.
#pragma once

namespace LargeText
{
inline constexpr int kDefault = 11;
inline constexpr int kSmallest = 6;
inline constexpr int kLargest = 33;

int Get();
float Scale(float size);
// Rounded to the nearest whole number, halves away from zero.
int ScaleRound(float size);
} // namespace LargeText
