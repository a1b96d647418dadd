#include "Triggers/TTriggerManagerDomain.h"

#include <map>

#include "Triggers/TGroupStatusMenuTriggerManager.h"
#include "Triggers/TTriggerManager.h"

namespace
{

std::map<int, std::unique_ptr<TTriggerManager>>& Managers()
{
    static std::map<int, std::unique_ptr<TTriggerManager>> managers;
    return managers;
}

} // namespace

void TTriggerManagerDomain::CreateTriggerManagers()
{
    Managers().clear();
    Managers()[kTriggerTypeGroupStatusMenu] = std::make_unique<TGroupStatusMenuTriggerManager>();
}

TTriggerManager* TTriggerManagerDomain::GetTriggerManagerOfType(TriggerType type)
{
    auto it = Managers().find(type);
    return it == Managers().end() ? nullptr : it->second.get();
}

void TTriggerManagerDomain::SetTriggerManagerOfType(TriggerType type, std::unique_ptr<TTriggerManager> manager)
{
    if (manager)
        Managers()[type] = std::move(manager);
    else
        Managers().erase(type);
}

void TTriggerManagerDomain::InsertTrigger(TBaseTrigger* trigger)
{
    if (TTriggerManager* manager = GetTriggerManagerOfType(trigger->GetTriggerType()))
        manager->InsertTrigger(trigger);
}

void TTriggerManagerDomain::RemoveTrigger(TBaseTrigger* trigger)
{
    if (TTriggerManager* manager = GetTriggerManagerOfType(trigger->GetTriggerType()))
        manager->RemoveTrigger(trigger);
}

void TTriggerManagerDomain::WillAdjustMacros()
{
    for (auto& [type, manager] : Managers())
        manager->WillAdjustMacros();
}

void TTriggerManagerDomain::DidAdjustMacros()
{
    for (auto& [type, manager] : Managers())
        manager->DidAdjustMacros();
}

void TTriggerManagerDomain::Terminate()
{
    for (auto& [type, manager] : Managers())
        manager->Terminate();
    Managers().clear();
}
