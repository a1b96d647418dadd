#include "Triggers/TStatusMenuTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"

TStatusMenuTrigger* TStatusMenuTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeStatusMenu
               ? static_cast<TStatusMenuTrigger*>(trigger)
               : nullptr;
}

const TStatusMenuTrigger* TStatusMenuTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeStatusMenu
               ? static_cast<const TStatusMenuTrigger*>(trigger)
               : nullptr;
}

TStatusMenuTriggerManager* TStatusMenuTriggerManager::GetManager()
{
    return dynamic_cast<TStatusMenuTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeStatusMenu));
}
