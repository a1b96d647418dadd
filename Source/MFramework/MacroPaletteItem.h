// Stand-in: one entry of a macro group's palette, as the palette will read it.
#pragma once

#include <memory>

#include <QString>

#include "MFramework/XIcon.h"

class MMacro;

struct MacroPaletteItem
{
    QString macroUID;
    QString macroName;
    XIcon macroIcon;
    // The trigger name the macro runs with when the entry is chosen.
    QString triggerName;
    // Entries order by this with the localised standard comparison.
    QString sortName;
    // An entry for a macro of no group holds the macro (MMacro::LoosePaletteItem); entries of a
    // group's macros leave this empty, the group holding them.
    std::shared_ptr<MMacro> looseMacro;
};
