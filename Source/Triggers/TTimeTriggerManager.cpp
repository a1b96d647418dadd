#include "Triggers/TTimeTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"

TTimeTriggerManager* TTimeTriggerManager::GetManager()
{
    return dynamic_cast<TTimeTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeTime));
}
