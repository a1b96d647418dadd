// Stand-in: one entry of a palette: a macro's (group palettes, the global palette), a macro
// group's (the active-groups palette) or a running application's (the applications palette).
// Missing: the trigger entries of the global palette (its entries are its macros').
#pragma once

#include <memory>

#include <QString>

#include "MFramework/XIcon.h"
#include "XCAF/QVRRunningApplication.h"

class MMacro;

enum class MacroPaletteItemKind : int32_t
{
    kMacro = 0,
    kTrigger = 1,
    kMacroGroup = 2,
    kApplication = 3,
};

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
    MacroPaletteItemKind kind = MacroPaletteItemKind::kMacro;
    // Kind macro group: the group, found again by UID.
    QString groupUID;
    // Kind application: the running application.
    QVRRunningApplication application;

    static MacroPaletteItem ForMacroGroup(const QString& uid, const QString& name, const XIcon& icon)
    {
        MacroPaletteItem item{{}, name, icon, {}, name};
        item.kind = MacroPaletteItemKind::kMacroGroup;
        item.groupUID = uid;
        return item;
    }
    static MacroPaletteItem ForApplication(const QVRRunningApplication& application)
    {
        MacroPaletteItem item{{}, application.displayName(), XIcon(int(application.processIdentifier())), {},
                              application.displayName()};
        item.kind = MacroPaletteItemKind::kApplication;
        item.application = application;
        return item;
    }
};
