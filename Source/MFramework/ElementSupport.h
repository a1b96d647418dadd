// Helpers the condition and collection types share for their texts and orders.
#pragma once

#include <QString>

#include "Platform/QVFormat.h"
#include "Utility/Tokens/TokenText.h"

namespace ElementSupport
{
// The text with its tokens expanded in `mode` (password variables in full, no context). Elements
// are tested on every poll of a loop, and most of their texts hold nothing to expand: those are
// returned as they are without starting the scanner.
QString ExpandTokens(const QString& text, TokenTextProcessingModeType mode);
// The localized text of `key`.
QString LocalizedText(const char* key);
// The localized format of `key` filled with the arguments.
template <typename... Args> QString LocalizedFormat(const char* key, const Args&... args)
{
    return QVFormat(LocalizedText(key), args...);
}
// Localized standard order of two texts, as -1, 0 or 1.
int CompareText(const QString& a, const QString& b);
// Orders two numbers as -1, 0 or 1.
template <typename T> int CompareValue(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace ElementSupport
