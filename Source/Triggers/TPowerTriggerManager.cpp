#include "Triggers/TPowerTriggerManager.h"

#include "Platform/PowerSourceWatcher.h"
#include "Triggers/TSystemEventFiring.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{

bool gWatching = false;
bool gRunningOnBattery = false;

} // namespace

TPowerTriggerManager* TPowerTriggerManager::GetManager()
{
    return dynamic_cast<TPowerTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypePower));
}

void TPowerTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gWatching)
    {
        gWatching = true;
        gRunningOnBattery = Platform::PowerSourceWatcher::RunningOnBattery();
        if (!Platform::PowerSourceWatcher::Start(&TPowerTriggerManager::PowerStateChanged))
            QVLog("always", "%@", "Power source changes are not available on this system");
        else
            gRunningOnBattery = Platform::PowerSourceWatcher::RunningOnBattery();
    }
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Power", "RegisterTrigger Power Trigger %ld", long(trigger->GetSerialNumber()));
}

void TPowerTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Power", "UnregisterTrigger Power Trigger %ld", long(trigger->GetSerialNumber()));
}

void TPowerTriggerManager::PowerStateChanged()
{
    const bool onBattery = Platform::PowerSourceWatcher::RunningOnBattery();
    if (onBattery == gRunningOnBattery)
        return;
    gRunningOnBattery = onBattery;
    if (TPowerTriggerManager* manager = GetManager())
        manager->TriggerPowerMacros(onBattery);
}

void TPowerTriggerManager::TriggerPowerMacros(bool onBattery)
{
    TSystemEventFiring::FireAll(mRegistered, "Power", "Power", "Power",
                                onBattery ? QStringLiteral("1") : QStringLiteral("0"));
}

void TPowerTriggerManager::ResetForTesting()
{
    Platform::PowerSourceWatcher::Stop();
    gWatching = false;
    gRunningOnBattery = false;
}
