#include "Triggers/TGroupStatusMenuTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"

namespace
{

QString MacroUIDOf(const TBaseTrigger* trigger)
{
    return trigger->GetMacro() ? trigger->GetMacro()->GetUID() : QString();
}

} // namespace

TGroupStatusMenuTrigger* TGroupStatusMenuTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger ? trigger->GetGroupStatusMenuTrigger() : nullptr;
}

const TGroupStatusMenuTrigger* TGroupStatusMenuTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger ? const_cast<TBaseTrigger*>(trigger)->GetGroupStatusMenuTrigger() : nullptr;
}

TGroupStatusMenuTriggerManager* TGroupStatusMenuTriggerManager::GetManager()
{
    return dynamic_cast<TGroupStatusMenuTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeGroupStatusMenu));
}

void TGroupStatusMenuTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.insert(MacroUIDOf(trigger), trigger);
}

void TGroupStatusMenuTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    // The macro's UID may have changed since registration; search by trigger.
    for (auto it = mRegistered.begin(); it != mRegistered.end();)
        it = it.value() == trigger ? mRegistered.erase(it) : std::next(it);
}

bool TGroupStatusMenuTriggerManager::MacroContainsGroupStatusMenuTrigger(const QString& macroUID) const
{
    return !macroUID.isEmpty() && mRegistered.contains(macroUID);
}

TGroupStatusMenuTrigger* TGroupStatusMenuTriggerManager::GroupStatusMenuTriggerOfMacro(const QString& macroUID) const
{
    auto it = mRegistered.constFind(macroUID);
    return it == mRegistered.constEnd() ? nullptr : it.value()->GetGroupStatusMenuTrigger();
}
