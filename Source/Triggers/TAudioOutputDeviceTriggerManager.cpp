#include "Triggers/TAudioOutputDeviceTriggerManager.h"

#include "MFramework/AudioOutputDevices.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{
uint64_t gAudioOutputDevicesToken = 0;
} // namespace

TAudioOutputDeviceTriggerManager::~TAudioOutputDeviceTriggerManager()
{
    StopMonitoring();
}

TAudioOutputDeviceTriggerManager* TAudioOutputDeviceTriggerManager::GetManager()
{
    return dynamic_cast<TAudioOutputDeviceTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeAudioOutputDevice));
}

bool TAudioOutputDeviceTriggerManager::IsMonitoring()
{
    return gAudioOutputDevicesToken != 0;
}

void TAudioOutputDeviceTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gAudioOutputDevicesToken)
        gAudioOutputDevicesToken = AudioOutputDevices::StartMonitoring(
            [](const QString& name)
            {
                if (TAudioOutputDeviceTriggerManager* manager = GetManager())
                    manager->AudioOutputDeviceChange(name);
            });
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("AudioOutputDeviceTrigger", "RegisterTrigger Audio Output Device Trigger %ld (count now %ld)",
          long(trigger->GetSerialNumber()), long(mRegistered.Count()));
}

void TAudioOutputDeviceTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("AudioOutputDeviceTrigger", "UnregisterTrigger Audio Output Device Trigger %ld (count now %ld)",
          long(trigger->GetSerialNumber()), long(mRegistered.Count()));
}

void TAudioOutputDeviceTriggerManager::DidAdjustMacros()
{
    QVLog("AudioOutputDeviceTrigger", "DidAdjustMacros Audio Output Device (count now %ld)", long(mRegistered.Count()));
    if (mRegistered.Count() == 0)
        StopMonitoring();
}

void TAudioOutputDeviceTriggerManager::Terminate()
{
    StopMonitoring();
}

void TAudioOutputDeviceTriggerManager::StopMonitoring()
{
    if (!gAudioOutputDevicesToken)
        return;
    AudioOutputDevices::StopMonitoring(gAudioOutputDevicesToken);
    gAudioOutputDevicesToken = 0;
}

void TAudioOutputDeviceTriggerManager::AudioOutputDeviceChange(const QString& name)
{
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        QVLog("AudioOutputDeviceTrigger", "Fire Audio Output Device Trigger %ld", long(serial));
        if (TBaseTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial)))
            trigger->DoTriggerFire(name);
        else
        {
            QVAssertFailed("pTrigger");
            QVLog("always", "Lost Audio Output Device Trigger %ld", long(serial));
        }
    }
}
