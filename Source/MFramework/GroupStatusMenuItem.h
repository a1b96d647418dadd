// One entry of a macro group's menu-bar menu, copied out of the group when the menu is built. It
// names its macro by UID, so an entry whose macro has gone since does nothing (see
// Macros/GroupStatusMenuItemMacro.h for what an entry does with its macro).
#pragma once

#include <cstdint>

#include <QString>

#include "MFramework/XIcon.h"
#include "Utility/Text/QVBasicStringExtension.h"

struct GroupStatusMenuItem
{
    QString macroUID;
    // The trigger's auto run: the macro runs whenever the menu opens.
    bool runOnOpen = false;
    QString name;
    // May hold tokens: expanded each time the entry is shown.
    QString displayText;
    XIcon icon;
    // The lower-case character of the macro's first hot key; empty without one.
    QString keyEquivalent;
    // That hot key's modifiers, Cocoa form; 0 without one.
    uint64_t modifierMask = 0;

    // By name, the localised standard comparison.
    friend bool operator<(const GroupStatusMenuItem& a, const GroupStatusMenuItem& b)
    {
        return QVLocalizedStandardCompare(a.name, b.name) < 0;
    }
};
