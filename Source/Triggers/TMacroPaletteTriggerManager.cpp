#include "Triggers/TMacroPaletteTriggerManager.h"

#include <algorithm>

#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kPerformLaunchActions = QStringLiteral("QV_PerformLaunchActions");

} // namespace

TMacroPaletteTriggerManager::TMacroPaletteTriggerManager()
{
    AddObserver(kPerformLaunchActions);
}

TMacroPaletteTriggerManager::~TMacroPaletteTriggerManager()
{
    RemoveEveryObserver();
}

TMacroPaletteTrigger* TMacroPaletteTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeMacroPalette
               ? static_cast<TMacroPaletteTrigger*>(trigger)
               : nullptr;
}

const TMacroPaletteTrigger* TMacroPaletteTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeMacroPalette
               ? static_cast<const TMacroPaletteTrigger*>(trigger)
               : nullptr;
}

TMacroPaletteTriggerManager* TMacroPaletteTriggerManager::GetManager()
{
    return dynamic_cast<TMacroPaletteTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeMacroPalette));
}

void TMacroPaletteTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name == kPerformLaunchActions)
        CreateSharedMacroPalette();
}

void TMacroPaletteTriggerManager::GetMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const
{
    QVAssertText(items.empty(), "items.empty()");
    const QString triggerName = qvr::localized(QStringLiteral("tMacroPaletteTriggerTitle"));
    for (const uint32_t serialNumber : mRegistered)
    {
        const TBaseTrigger* trigger = GetTriggerBySerialNumber(serialNumber);
        if (!CastTrigger(trigger) || !trigger->GetMacro())
            continue;
        const TTriggerOwner* macro = trigger->GetMacro();
        items.push_back(
            {macro->GetUID(), macro->GetName(), macro->GetXIcon(), triggerName, macro->GetName()});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const MacroPaletteItem& a, const MacroPaletteItem& b)
                     { return QVLocalizedStandardCompare(a.sortName, b.sortName) < 0; });
}
