// The text services the macro, group and targeting classes use, in one place: the string and
// regular-expression extensions.
#pragma once

#include <QString>

namespace MMacroText
{

// The localised standard comparison (Finder order: case-insensitive, numbers by value):
// -1, 0 or 1.
int LocalizedStandardCompare(const QString& a, const QString& b);
// The text with every line break removed.
QString CleanName(const QString& name);
// Whether `pattern` (ICU syntax) matches somewhere in `text`; a bad pattern matches nothing.
bool IsMatchedByRegex(const QString& text, const QString& pattern, bool caseInsensitive = false);
// "01)Name" gives "Name": the three-character sort prefix removed.
QString WithoutSortingCharacters(const QString& text);

} // namespace MMacroText
