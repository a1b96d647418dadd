#include "Triggers/TSubroutineTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

TSubroutineTrigger* TSubroutineTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger ? trigger->GetSubroutineTrigger() : nullptr;
}

const TSubroutineTrigger* TSubroutineTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger ? const_cast<TBaseTrigger*>(trigger)->GetSubroutineTrigger() : nullptr;
}

TSubroutineTriggerManager* TSubroutineTriggerManager::GetManager()
{
    return dynamic_cast<TSubroutineTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeSubroutine));
}

void TSubroutineTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    QVLog("Subroutine", "RegisterTrigger Subroutine Trigger %ld", long(trigger->GetSerialNumber()));
    mRegistered.Insert(trigger->GetSerialNumber());
}

void TSubroutineTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    QVLog("Subroutine", "UnregisterTrigger Subroutine Trigger %ld", long(trigger->GetSerialNumber()));
    mRegistered.Remove(trigger->GetSerialNumber());
}
