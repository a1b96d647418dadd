#include "Triggers/TTriggerManagerDomain.h"

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TTriggerFactory.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XSerialMap.h"

namespace
{

XSerialMap<TriggerType, TBaseTriggerTypeManager>& Managers()
{
    static XSerialMap<TriggerType, TBaseTriggerTypeManager> managers(true);
    return managers;
}

template <typename Operation> void ForEveryManager(Operation operation)
{
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (TBaseTriggerTypeManager* manager =
                TTriggerManagerDomain::GetTriggerManagerOfType(TriggerType(type)))
            operation(*manager);
}

} // namespace

void TTriggerManagerDomain::CreateTriggerManagers()
{
    Managers().RemoveAllValues();
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (std::unique_ptr<TBaseTriggerTypeManager> manager =
                TTriggerFactory::GetTriggerFactory(TriggerType(type))->CreateTriggerManager())
            Managers().Insert(TriggerType(type), manager.release());
}

TBaseTriggerTypeManager* TTriggerManagerDomain::GetTriggerManagerOfType(TriggerType type)
{
    TBaseTriggerTypeManager* manager = FindTriggerManagerOfType(type);
    QVAssertText(manager, "manager");
    return manager;
}

TBaseTriggerTypeManager* TTriggerManagerDomain::FindTriggerManagerOfType(TriggerType type)
{
    return Managers().Find(type);
}

void TTriggerManagerDomain::SetTriggerManagerOfType(TriggerType type,
                                                    std::unique_ptr<TBaseTriggerTypeManager> manager)
{
    Managers().RemoveValue(type);
    if (manager)
        Managers().Insert(type, manager.release());
}

void TTriggerManagerDomain::InsertTrigger(TBaseTrigger* trigger)
{
    if (TBaseTriggerTypeManager* manager = GetTriggerManagerOfType(trigger->GetTriggerType()))
        manager->InsertTrigger(trigger);
}

void TTriggerManagerDomain::RemoveTrigger(TBaseTrigger* trigger)
{
    if (TBaseTriggerTypeManager* manager = GetTriggerManagerOfType(trigger->GetTriggerType()))
        manager->RemoveTrigger(trigger);
}

void TTriggerManagerDomain::WillAdjustMacros()
{
    ForEveryManager([](TBaseTriggerTypeManager& manager) { manager.WillAdjustMacros(); });
}

void TTriggerManagerDomain::DidAdjustMacros()
{
    ForEveryManager([](TBaseTriggerTypeManager& manager) { manager.DidAdjustMacros(); });
}

void TTriggerManagerDomain::Terminate()
{
    ForEveryManager([](TBaseTriggerTypeManager& manager) { manager.Terminate(); });
}
