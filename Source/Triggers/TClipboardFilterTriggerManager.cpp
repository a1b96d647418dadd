#include "Triggers/TClipboardFilterTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"

TClipboardFilterTrigger* TClipboardFilterTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeClipboardFilter
               ? dynamic_cast<TClipboardFilterTrigger*>(trigger)
               : nullptr;
}

const TClipboardFilterTrigger* TClipboardFilterTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeClipboardFilter
               ? dynamic_cast<const TClipboardFilterTrigger*>(trigger)
               : nullptr;
}

TClipboardFilterTriggerManager* TClipboardFilterTriggerManager::GetManager()
{
    return dynamic_cast<TClipboardFilterTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeClipboardFilter));
}
