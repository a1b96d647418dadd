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
    std::vector<std::pair<QString, MacroPaletteItem>> named;
    for (const uint32_t serialNumber : mRegistered)
    {
        const TBaseTrigger* trigger = GetTriggerBySerialNumber(serialNumber);
        if (!CastTrigger(trigger) || !trigger->GetMacro())
            continue;
        const TTriggerOwner* macro = trigger->GetMacro();
        named.emplace_back(macro->GetName(), MacroPaletteItem::ForTrigger(serialNumber, macro->GetUID()));
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return QVLocalizedStandardCompare(a.first, b.first) < 0; });
    for (auto& [name, item] : named)
        items.push_back(std::move(item));
}
