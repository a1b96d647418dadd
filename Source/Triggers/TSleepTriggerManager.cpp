#include "Triggers/TSleepTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"

TSleepTriggerManager* TSleepTriggerManager::GetManager()
{
    return dynamic_cast<TSleepTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeSleep));
}

bool TSleepTriggerManager::AnySleepTriggers()
{
    const TSleepTriggerManager* manager = GetManager();
    return manager && !manager->GetRegisteredTriggers().IsEmpty();
}
