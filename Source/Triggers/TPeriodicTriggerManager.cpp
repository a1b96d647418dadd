#include "Triggers/TPeriodicTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"

TPeriodicTriggerManager* TPeriodicTriggerManager::GetManager()
{
    return dynamic_cast<TPeriodicTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypePeriodic));
}
