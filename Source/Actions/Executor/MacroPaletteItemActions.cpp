#include "Actions/Executor/MacroPaletteItemActions.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Clock.h"
#include "Triggers/TDraggedFileTrigger.h"
#include "Triggers/TDraggedFileTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"

namespace MacroPaletteItemActions
{
MMacro* GetMacro(const MacroPaletteItem& item)
{
    if (item.kind == MacroPaletteItemKind::kMacroGroup || item.kind == MacroPaletteItemKind::kApplication)
        return nullptr;
    if (item.looseMacro)
        return item.looseMacro.get();
    return MMacroSerializedObject::FindMacroByUID(item.macroUID);
}

bool XFire(const MacroPaletteItem& item, const QString& triggerType, uint32_t carbonModifiers)
{
    // A group's entry opens the group, whatever is held.
    if (item.kind == MacroPaletteItemKind::kMacroGroup)
        return XEdit(item);
    if (item.kind == MacroPaletteItemKind::kApplication)
    {
        if (!item.application || item.application.isTerminated())
            return false;
        return item.application.activateAllWindows();
    }
    MMacro* macro = GetMacro(item);
    if (!macro)
        return false;
    // No modifiers give an empty value, never a missing one.
    QString modifiers = SystemDefinedKeys::GetModifierText(carbonModifiers);
    if (modifiers.isNull())
        modifiers = QLatin1String("");
    macro->DoActionList(kDisplayInList, triggerType, item.triggerName, modifiers);
    return true;
}

bool XEdit(const MacroPaletteItem& item)
{
    if (item.kind == MacroPaletteItemKind::kApplication)
    {
        QVAssertFailed("mKind != MacroPaletteItemKind::kApplication");
        return false;
    }
    if (item.kind == MacroPaletteItemKind::kMacroGroup)
    {
        MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(item.groupUID);
        if (!group)
            return false;
        group->Edit();
        return true;
    }
    MMacro* macro = GetMacro(item);
    if (!macro)
        return false;
    macro->Edit();
    return true;
}

bool CanEdit(const MacroPaletteItem& item)
{
    return item.kind != MacroPaletteItemKind::kApplication;
}
} // namespace MacroPaletteItemActions

namespace
{
std::function<bool()>& MayStartHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool MayStartMoreMacros()
{
    return MayStartHook() ? MayStartHook()() : HExecuteActionListManager::SafeToStartMoreMacros();
}
} // namespace

namespace MacroPaletteItemActions
{
bool AcceptDraggedFiles(const MacroPaletteItem& item)
{
    // Opening dropped files with another application is not built: application entries refuse
    // them, as groups do.
    if (item.kind == MacroPaletteItemKind::kMacroGroup || item.kind == MacroPaletteItemKind::kApplication)
        return false;
    MMacro* macro = GetMacro(item);
    if (!macro)
    {
        QVAssertFailed("macro");
        return false;
    }
    return TDraggedFileTriggerManager::GetManager()->MacroContainsDraggedFileTrigger(macro->GetUID());
}

bool AcceptDraggedPaths(const MacroPaletteItem& item, const QStringList& paths)
{
    if (!AcceptDraggedFiles(item))
    {
        QVAssertFailed("AcceptDraggedFiles()");
        return false;
    }
    if (paths.isEmpty())
    {
        QVAssertFailed("files");
        return false;
    }
    MMacro* macro = GetMacro(item);
    if (!macro->GetDraggedFileTriggerFromMacro())
    {
        QVAssertFailed("pTrigger");
        return false;
    }
    HandleDraggedPaths(macro->GetUID(), paths);
    return true;
}

void HandleDraggedPaths(const QString& macroUID, const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(macroUID);
    TDraggedFileTrigger* trigger = macro ? macro->GetDraggedFileTriggerFromMacro() : nullptr;
    if (!trigger)
        return;
    QStringList left = paths;
    while (!left.isEmpty() && MayStartMoreMacros())
        trigger->DoTriggerFire(left.takeFirst());
    if (left.isEmpty())
        return;
    QVLog("HandleDraggedPaths", "HandleDraggedPaths deferring %lu paths", (unsigned long)left.size());
    Platform::Clock::Get().After(0.1, [macroUID, left] { HandleDraggedPaths(macroUID, left); });
}

void SetMayStartMoreMacrosForTesting(std::function<bool()> mayStart)
{
    MayStartHook() = std::move(mayStart);
}
} // namespace MacroPaletteItemActions
