#include "Triggers/TBaseTriggerTypeManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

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
}

void TBaseTriggerTypeManager::RemoveTrigger(TBaseTrigger* trigger)
{
    mTriggers.RemoveValue(trigger->GetSerialNumber());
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
    // Every inserted trigger is in the map of its type's manager, so the managers together are
    // the process-wide map; a second map of every trigger would cost a node per trigger of a
    // large file for a look-up that runs only when a trigger fires or a menu is chosen.
    if (serialNumber == 0)
        return nullptr;
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (const TBaseTriggerTypeManager* manager =
                TTriggerManagerDomain::FindTriggerManagerOfType(TriggerType(type)))
            if (TBaseTrigger* trigger = manager->mTriggers.Find(serialNumber))
                return trigger;
    return nullptr;
}

namespace
{
struct MacroPaletteHooks
{
    std::function<void(const std::vector<MMacro*>&, const QString&)> duplicate;
    std::function<void()> shared;
};

MacroPaletteHooks& PaletteHooks()
{
    static MacroPaletteHooks hooks;
    return hooks;
}
} // namespace

void TBaseTriggerTypeManager::SetMacroPaletteHooks(
    std::function<void(const std::vector<MMacro*>&, const QString&)> duplicate, std::function<void()> shared)
{
    PaletteHooks() = {std::move(duplicate), std::move(shared)};
}

void TBaseTriggerTypeManager::DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros,
                                                           const QString& title)
{
    if (PaletteHooks().duplicate)
        PaletteHooks().duplicate(macros, title);
}

void TBaseTriggerTypeManager::CreateSharedMacroPalette()
{
    if (PaletteHooks().shared)
        PaletteHooks().shared();
}
