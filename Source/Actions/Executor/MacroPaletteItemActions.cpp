#include "Actions/Executor/MacroPaletteItemActions.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Clock.h"
#include "Triggers/TDraggedFileTrigger.h"
#include "Triggers/TDraggedFileTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Defines/QVPreferences.h"
#include "Macros/MacroMarks.h"
#include "MFramework/XHideOthersWhenAppActivates.h"
#include "Platform/Desktop.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace MacroPaletteItemActions
{
MMacro* GetMacro(const MacroPaletteItem& item)
{
    switch (item.mKind)
    {
    case MacroPaletteItemKind::kMacro:
        if (item.mLooseMacro)
            return item.mLooseMacro.get();
        return MMacroSerializedObject::FindMacroByUID(item.mMacroUID);
    case MacroPaletteItemKind::kTrigger:
    {
        TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(item.mSerialNumber);
        return trigger ? dynamic_cast<MMacro*>(trigger->GetMacro()) : nullptr;
    }
    default:
        return nullptr;
    }
}

MMacroSerializedObject* GetMMacroSerializedObject(const MacroPaletteItem& item)
{
    if (item.mKind == MacroPaletteItemKind::kMacroGroup)
        return MMacroSerializedObject::FindMacroGroupByUID(item.mGroupUID);
    return GetMacro(item);
}

QString GetSortName(const MacroPaletteItem& item)
{
    if (item.mKind == MacroPaletteItemKind::kApplication)
    {
        const QString name = item.mApplication.HasValue() || !item.mRunningApplication
                                 ? item.mApplication.GetName()
                                 : item.mRunningApplication.displayName();
        return qvr::qvr_nameWithoutAppSuffix(name);
    }
    const MMacroSerializedObject* object = GetMMacroSerializedObject(item);
    return object ? object->GetName() : QStringLiteral("None");
}

QString GetDisplayName(const MacroPaletteItem& item)
{
    const QString name = GetSortName(item);
    return item.mKind == MacroPaletteItemKind::kMacroGroup ? name : qvr::stringWithoutSortingCharacters(name);
}

QString GetTrigger(const MacroPaletteItem& item, bool includesPalette)
{
    const MMacro* macro = GetMacro(item);
    const TBaseTrigger* trigger = macro ? macro->GetDisplayTriggerFromMacro(includesPalette) : nullptr;
    return trigger ? trigger->GetShortDescription() : QString();
}

XIcon GetXIcon(const MacroPaletteItem& item)
{
    if (item.mKind == MacroPaletteItemKind::kApplication)
        return item.mApplication.GetXIcon();
    const MMacroSerializedObject* object = GetMMacroSerializedObject(item);
    return object ? object->GetXIcon() : XIcon();
}

bool IsMarked(const MacroPaletteItem& item)
{
    switch (item.mKind)
    {
    case MacroPaletteItemKind::kApplication:
    {
        // The copy the entry stands for, when it still runs: another copy of the same program in
        // front does not mark it. Palettes ask this of every entry at every change of the front
        // application, so the front one is asked first (the list, in memory); whether the copy
        // still runs is asked of the system only when a copy of its program is in front.
        const QVRRunningApplication& running = item.mRunningApplication;
        if (!running)
            return item.mApplication.IsFrontmost();
        if (running.isActive())
            return true;
        const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
        if (!front || (front->path() != running.path() && front->bundleIdentifier() != running.bundleIdentifier()))
            return false;
        return running.isTerminated() && item.mApplication.IsFrontmost();
    }
    case MacroPaletteItemKind::kMacro:
        return MacroMarks::GetMarked(item.mMacroUID);
    default:
        return false;
    }
}

bool CanEdit(const MacroPaletteItem& item)
{
    return item.mKind != MacroPaletteItemKind::kApplication;
}

bool Less(const MacroPaletteItem& a, const MacroPaletteItem& b)
{
    return QVLocalizedStandardCompare(GetSortName(a), GetSortName(b)) < 0;
}

namespace
{
// No modifiers give an empty value, never a missing one.
QString ModifierText(uint32_t carbonModifiers)
{
    QString text = SystemDefinedKeys::GetModifierText(carbonModifiers);
    return text.isNull() ? QLatin1String("") : text;
}

bool FireApplication(const MacroPaletteItem& item, uint32_t carbonModifiers)
{
    const ApplyModifiersToApplicationResult result = XApplicationIdentifier::ApplyModifiersToApplicationResultForModifiers(
        carbonModifiers, QVPreferences::Get(QVPreferences::kApplicationsPaletteHideOthersWhenSwitchingID));
    return ApplyToApplication(item, result);
}
} // namespace

bool ApplyToApplication(const MacroPaletteItem& item, ApplyModifiersToApplicationResult result)
{
    const QVRRunningApplication& running = item.mRunningApplication;
    // The copy the entry was made from: its identity alone would reach the first copy of the
    // program. Get Info and Reveal are about the application file, the same for every copy.
    if (!running || running.isTerminated() || result == kApplyModifiersGetInfo || result == kApplyModifiersReveal)
    {
        if (!item.mApplication.HasValue())
            return false;
        item.mApplication.ApplyModifiers(result);
        return true;
    }
    switch (result)
    {
    case kApplyModifiersActivate:
    case kApplyModifiersActivateWithoutNew:
        return running.activateAllWindows();
    case kApplyModifiersActivateHideOthers:
    case kApplyModifiersActivateHideOthersWithoutNew:
    {
        const bool activated = running.activateAllWindows();
        XHideOthersWhenAppActivates::HideOthersWhenAppActivates(item.mApplication);
        return activated;
    }
    case kApplyModifiersHide:
        return running.hide();
    case kApplyModifiersQuit:
        running.sendQuitAppleEvent();
        return true;
    default:
        return false;
    }
}

bool XFire(const MacroPaletteItem& item, const QString& triggerType, uint32_t carbonModifiers)
{
    switch (item.mKind)
    {
    case MacroPaletteItemKind::kMacroGroup:
        // A group's entry opens the group, whatever is held.
        return XEdit(item);
    case MacroPaletteItemKind::kApplication:
        return FireApplication(item, carbonModifiers);
    case MacroPaletteItemKind::kTrigger:
    {
        TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(item.mSerialNumber);
        if (!trigger)
            return false;
        trigger->DoTriggerFire(ModifierText(carbonModifiers));
        return true;
    }
    case MacroPaletteItemKind::kMacro:
        break;
    }
    MMacro* macro = GetMacro(item);
    if (!macro)
        return false;
    macro->DoActionList(kDisplayInList, triggerType, qvr::localized(item.mTriggerValue), ModifierText(carbonModifiers));
    return true;
}

bool XEdit(const MacroPaletteItem& item)
{
    if (item.mKind == MacroPaletteItemKind::kApplication)
    {
        QVAssertFailed("mKind != MacroPaletteItemKind::kApplication");
        return false;
    }
    MMacroSerializedObject* object = GetMMacroSerializedObject(item);
    if (!object)
        return false;
    object->Edit();
    return true;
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
    if (item.mKind == MacroPaletteItemKind::kApplication)
        return true;
    if (item.mKind == MacroPaletteItemKind::kMacroGroup)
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
    if (item.mKind == MacroPaletteItemKind::kApplication)
    {
        const std::optional<QString> path = item.mApplication.GetPath();
        if (!path)
        {
            QVAssertFailed("app");
            return false;
        }
        if (QVResult<void> opened = Platform::XDesktop::Current().LaunchApplication(*path, paths); !opened)
        {
            QVLog("always", "Opening dropped files with %@ failed: %@", *path, opened.error());
            return false;
        }
        return true;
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
