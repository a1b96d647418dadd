// Stand-in: one entry of a macro group's palette, as the palette will read it.
#pragma once

#include <QString>

#include "MFramework/XIcon.h"

struct MacroPaletteItem
{
    QString macroUID;
    QString macroName;
    XIcon macroIcon;
    // The trigger name the macro runs with when the entry is chosen.
    QString triggerName;
    // Entries order by this with the localised standard comparison.
    QString sortName;
};
