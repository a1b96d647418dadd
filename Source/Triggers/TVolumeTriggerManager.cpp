#include "Triggers/TVolumeTriggerManager.h"

#include "Platform/VolumeWatcher.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Reports still on their way when the managers are terminated are dropped.
bool gTerminated = false;
} // namespace

TVolumeTriggerManager::TVolumeTriggerManager()
{
    gTerminated = false;
    mWatcherToken = Platform::VolumeWatcher::AddHandler(
        [this](const Platform::VolumeWatcher::Change& change)
        {
            if (!gTerminated)
                VolumeChanged(change.name, change.mounted);
        });
}

TVolumeTriggerManager::~TVolumeTriggerManager()
{
    Terminate();
}

TVolumeTrigger* TVolumeTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeVolume ? static_cast<TVolumeTrigger*>(trigger)
                                                                      : nullptr;
}

const TVolumeTrigger* TVolumeTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeVolume
               ? static_cast<const TVolumeTrigger*>(trigger)
               : nullptr;
}

TVolumeTriggerManager* TVolumeTriggerManager::GetManager()
{
    return dynamic_cast<TVolumeTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeVolume));
}

void TVolumeTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Volume", "RegisterTrigger Volume Trigger %ld", long(trigger->GetSerialNumber()));
}

void TVolumeTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Volume", "UnregisterTrigger Volume Trigger %ld", long(trigger->GetSerialNumber()));
}

void TVolumeTriggerManager::Terminate()
{
    gTerminated = true;
    if (mWatcherToken)
        Platform::VolumeWatcher::RemoveHandler(mWatcherToken);
    mWatcherToken = 0;
}

void TVolumeTriggerManager::VolumeChanged(const QString& name, bool mounted)
{
    if (name.isEmpty())
        return;
    QVLog("Volume", "Volume %@ %@", name.left(64), mounted ? "mounted" : "unmounted");
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        TVolumeTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            continue;
        }
        if (trigger->CheckFire(name, mounted))
            trigger->DoTriggerFire(name);
    }
}
