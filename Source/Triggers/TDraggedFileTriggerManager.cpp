#include "Triggers/TDraggedFileTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"

TDraggedFileTrigger* TDraggedFileTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger ? trigger->GetAsDraggedFileTrigger() : nullptr;
}

const TDraggedFileTrigger* TDraggedFileTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger ? const_cast<TBaseTrigger*>(trigger)->GetAsDraggedFileTrigger() : nullptr;
}

TDraggedFileTriggerManager* TDraggedFileTriggerManager::GetManager()
{
    return dynamic_cast<TDraggedFileTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeDraggedFile));
}

void TDraggedFileTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    const QString uid = trigger->GetMacro() ? trigger->GetMacro()->GetUID() : QString();
    if (!mCountedUIDs.emplace(trigger->GetSerialNumber(), uid).second)
        return;
    ++mMacroUIDs[uid];
}

void TDraggedFileTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    auto counted = mCountedUIDs.find(trigger->GetSerialNumber());
    if (counted == mCountedUIDs.end())
        return;
    auto count = mMacroUIDs.find(counted->second);
    if (count != mMacroUIDs.end() && --count.value() <= 0)
        mMacroUIDs.erase(count);
    mCountedUIDs.erase(counted);
}

bool TDraggedFileTriggerManager::MacroContainsDraggedFileTrigger(const QString& macroUID) const
{
    return !macroUID.isEmpty() && mMacroUIDs.contains(macroUID);
}
