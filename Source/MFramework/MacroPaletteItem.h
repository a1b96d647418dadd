// One entry of a palette: a macro, a macro-palette trigger, a macro group or a running
// application. The entry names its object by identity (a UID, a trigger serial number, an
// application identity) and holds nothing of it, so a palette's list stays valid while macros are
// reloaded: every question about the entry (MacroPaletteItemActions) looks the object up again at
// that moment, and an entry whose object is gone answers "None" and does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "MFramework/XApplicationIdentifier.h"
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
    MacroPaletteItemKind mKind = MacroPaletteItemKind::kMacro;
    // Kind trigger: the macro-palette trigger's serial number.
    uint32_t mSerialNumber = 0;
    // Kind macro: the localisation key of the text the macro runs with as its trigger value.
    QString mTriggerValue;
    // Kinds macro and trigger (the trigger's macro when the entry was made).
    QString mMacroUID;
    // Kind macro group.
    QString mGroupUID;
    // Kind application.
    XApplicationIdentifier mApplication;
    // Kind application: the running copy the entry was made from. Here one program may run more
    // than once, and its identity alone cannot tell the copies apart.
    QVRRunningApplication mRunningApplication;
    // A macro of no group cannot be found by UID (the editor's lists of loose macros): the entry
    // holds it (MMacro::LoosePaletteItem).
    std::shared_ptr<MMacro> mLooseMacro;

    static MacroPaletteItem ForMacro(const QString& macroUID, const QString& triggerValueKey)
    {
        MacroPaletteItem item;
        item.mMacroUID = macroUID;
        item.mTriggerValue = triggerValueKey;
        return item;
    }
    static MacroPaletteItem ForTrigger(uint32_t serialNumber, const QString& macroUID)
    {
        MacroPaletteItem item;
        item.mKind = MacroPaletteItemKind::kTrigger;
        item.mSerialNumber = serialNumber;
        item.mMacroUID = macroUID;
        return item;
    }
    static MacroPaletteItem ForMacroGroup(const QString& groupUID)
    {
        MacroPaletteItem item;
        item.mKind = MacroPaletteItemKind::kMacroGroup;
        item.mGroupUID = groupUID;
        return item;
    }
    static MacroPaletteItem ForApplication(const QVRRunningApplication& application)
    {
        MacroPaletteItem item;
        item.mKind = MacroPaletteItemKind::kApplication;
        item.mApplication = XApplicationIdentifier(application);
        item.mRunningApplication = application;
        return item;
    }
};
