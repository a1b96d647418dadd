#include "Triggers/TFolderTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

TFolderTriggerManager::TFolderTriggerManager()
{
    // Looked up at each report: the domain may replace its managers.
    DirectoryMonitor::SetTriggerHook(
        [](const QString& uid, const QString& path)
        {
            if (TFolderTriggerManager* manager = GetManager())
                manager->Trigger(uid, path);
        });
}

TFolderTrigger* TFolderTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeFolder ? dynamic_cast<TFolderTrigger*>(trigger)
                                                                      : nullptr;
}

const TFolderTrigger* TFolderTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeFolder
               ? dynamic_cast<const TFolderTrigger*>(trigger)
               : nullptr;
}

TFolderTriggerManager* TFolderTriggerManager::GetManager()
{
    return dynamic_cast<TFolderTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeFolder));
}

void TFolderTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    TFolderTrigger* folder = CastTrigger(trigger);
    if (!folder)
        return;
    const DirectoryMonitor::Interest& interest = folder->GetInterest();
    mTriggers.insert(interest.mUID, folder);
    DirectoryMonitor::StartMonitoring(interest);
    QVLog("FolderTrigger", "RegisterTrigger Folder Trigger %@ %@ %@", interest.mUID, interest.mPath,
          folder->GetDescription());
}

void TFolderTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    TFolderTrigger* folder = CastTrigger(trigger);
    if (!folder)
        return;
    const DirectoryMonitor::Interest& interest = folder->GetInterest();
    mTriggers.remove(interest.mUID);
    DirectoryMonitor::StopMonitoring(interest);
    QVLog("FolderTrigger", "UnregisterTrigger Folder Trigger %@ %@", interest.mUID, interest.mPath);
}

void TFolderTriggerManager::Trigger(const QString& uid, const QString& path)
{
    TFolderTrigger* trigger = mTriggers.value(uid);
    QVLog("DirectoryMonitor", "TFolderTriggerManager::Trigger %@ with %@ and path %@", uid,
          trigger ? trigger->GetDescription() : QString(), path);
    if (!trigger)
    {
        QVAssertFailed("pTrigger");
        return;
    }
    trigger->DoTriggerFire(path);
}

void TFolderTriggerManager::Terminate()
{
    mTriggers.clear();
}
