#include "Triggers/TStandInTriggerManager.h"

TBaseTrigger* TStandInTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == mType ? trigger : nullptr;
}

const TBaseTrigger* TStandInTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == mType ? trigger : nullptr;
}
