#include "Triggers/TBaseTriggerTypeManager.h"

#include "XCAF/XErrorHandler.h"

namespace
{

XSerialMap<uint32_t, TBaseTrigger>& AllTriggers()
{
    static XSerialMap<uint32_t, TBaseTrigger> triggers;
    return triggers;
}

} // namespace

TBaseTriggerTypeManager::~TBaseTriggerTypeManager() = default;

void TBaseTriggerTypeManager::InsertTrigger(TBaseTrigger* trigger)
{
    if (trigger->GetTriggerType() != GetTriggerType())
    {
        QVAssertFailed("trigger->GetTriggerType() == GetTriggerType()");
        QVLog("always", "Trigger %@ not correct trigger type (%d != %d)", trigger->GetDescription(),
              int(trigger->GetTriggerType()), int(GetTriggerType()));
        return;
    }
    mTriggers.Insert(trigger->GetSerialNumber(), trigger);
    AllTriggers().Insert(trigger->GetSerialNumber(), trigger);
}

void TBaseTriggerTypeManager::RemoveTrigger(TBaseTrigger* trigger)
{
    mTriggers.RemoveValue(trigger->GetSerialNumber());
    AllTriggers().RemoveValue(trigger->GetSerialNumber());
    trigger->StopTriggerRepeating();
    trigger->UnRegister();
}

void TBaseTriggerTypeManager::UnregisterAllTriggers()
{
    std::vector<TBaseTrigger*> triggers;
    mTriggers.GetValues(triggers);
    for (TBaseTrigger* trigger : triggers)
        trigger->UnRegister();
}

void TBaseTriggerTypeManager::StopAllRepeatingTriggers()
{
    QVLog("Triggers", "StopAllRepeatingTriggers");
    std::vector<TBaseTrigger*> triggers;
    mTriggers.GetValues(triggers);
    for (TBaseTrigger* trigger : triggers)
    {
        if (!trigger->IsTriggerRepeating())
            continue;
        QVLog("Triggers", "StopRepeatingTrigger for %@", trigger->GetDescription());
        trigger->DoTriggerReleaseRepeating();
    }
}

void TBaseTriggerTypeManager::DoForEachTrigger(void (*function)(uint32_t, TBaseTrigger*, void*),
                                               void* context) const
{
    mTriggers.ApplyFunction(function, context);
}

TBaseTrigger* TBaseTriggerTypeManager::GetTriggerBySerialNumber(uint32_t serialNumber)
{
    return AllTriggers().Find(serialNumber);
}
