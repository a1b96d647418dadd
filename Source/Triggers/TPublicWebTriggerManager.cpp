#include "Triggers/TPublicWebTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

TPublicWebTrigger* TPublicWebTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return dynamic_cast<TPublicWebTrigger*>(trigger);
}

const TPublicWebTrigger* TPublicWebTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return dynamic_cast<const TPublicWebTrigger*>(trigger);
}

TPublicWebTriggerManager* TPublicWebTriggerManager::GetManager()
{
    return dynamic_cast<TPublicWebTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypePublicWeb));
}

void TPublicWebTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Insert(trigger->GetSerialNumber());
}

void TPublicWebTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
}
