// The fonts of the editor's script and text views, one preference per kind of text. A value is
// "designator" or "designator:size": USER (the user's standard font), FIXED (the user's
// fixed-pitch font), SYSTEM (the system font) or a font family's name; a size below 5 (or none)
// is 13 points. Sizes follow the text-size preference. A kind without a value takes the normal
// kind's font, except the fixed kind, which is FIXED. Main thread.
#pragma once

#include <cstdint>
#include <optional>

#include <QFont>

#include "Defines/QVPreferences.h"

namespace QVPreferences
{
enum ScriptFontType : int32_t
{
    kScriptFontNormal = 0,
    kScriptFontShell = 1,
    kScriptFontAppleScript = 2,
    kScriptFontJavaScript = 3,
    kScriptFontSwift = 4,
    kScriptFontHTML = 5,
    kScriptFontJSON = 6,
    kScriptFontComment = 7,
    kScriptFontFixed = 8,
};
inline constexpr int32_t kScriptFontTypeCount = 9;

// The editor preference of the kind ("Font-Normal" … "Font-Fixed"); none for a number that is
// no kind. Its default is no value.
std::optional<PreferenceID> ScriptFontPreferenceID(int32_t type);
// The font the preferences give the kind; a number that is no kind has no preference of its own.
QFont ScriptFont(int32_t type);
} // namespace QVPreferences
