// What an entry of a group's menu-bar menu does with its macro. The macro is looked up by UID
// each time, so an entry whose macro was deleted since the menu was built does nothing. Main
// thread only.
#pragma once

#include <cstdint>

#include <QString>

#include "MFramework/GroupStatusMenuItem.h"

class MMacro;
class TGroupStatusMenuTrigger;

namespace GroupStatusMenuItemMacro
{
// The entry for `macro` (reported and empty when null) listed by `trigger`, or by the group's
// "include all macros" when `trigger` is null.
GroupStatusMenuItem Make(const MMacro* macro, const TGroupStatusMenuTrigger* trigger);
bool IsMarked(const GroupStatusMenuItem& item);
// Runs the macro, listed, with the two texts and the glyphs of `cocoaModifiers` as the trigger
// value; whether it still existed.
bool XFire(const GroupStatusMenuItem& item, const QString& base, const QString& trippedName, uint64_t cocoaModifiers);
// Asks the editor to open the macro, no action selected; whether it still existed.
bool XEdit(const GroupStatusMenuItem& item);
} // namespace GroupStatusMenuItemMacro
