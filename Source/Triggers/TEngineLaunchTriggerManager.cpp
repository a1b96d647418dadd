#include "Triggers/TEngineLaunchTriggerManager.h"

#include "Triggers/TSystemEventFiring.h"

TEngineLaunchTriggerManager::TEngineLaunchTriggerManager()
{
    AddObserver(QStringLiteral("QV_PerformLaunchActions"));
}

TEngineLaunchTriggerManager::~TEngineLaunchTriggerManager()
{
    Terminate();
}

void TEngineLaunchTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("EngineLaunch", "RegisterTrigger EngineLaunch Trigger %ld", long(trigger->GetSerialNumber()));
}

void TEngineLaunchTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("EngineLaunch", "UnregisterTrigger EngineLaunch Trigger %ld", long(trigger->GetSerialNumber()));
}

void TEngineLaunchTriggerManager::Terminate()
{
    RemoveEveryObserver();
}

void TEngineLaunchTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name != QLatin1String("QV_PerformLaunchActions"))
        return;
    TriggerEngineLaunchMacros();
}

void TEngineLaunchTriggerManager::TriggerEngineLaunchMacros()
{
    TSystemEventFiring::FireAll(mRegistered, "EngineLaunch", "EngineLaunch", "EngineLaunch", QStringLiteral(""));
}
