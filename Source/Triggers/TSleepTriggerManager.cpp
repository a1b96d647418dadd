#include "Triggers/TSleepTriggerManager.h"

#include <memory>

#include "Triggers/TSystemEventFiring.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

class SleepWatcher final : public XNotificationCenter
{
public:
    SleepWatcher() { AddObserver(QStringLiteral("QV_SystemPowerSleep")); }
    ~SleepWatcher() override { RemoveEveryObserver(); }
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>&) override
    {
        if (name != QLatin1String("QV_SystemPowerSleep"))
            return;
        if (TSleepTriggerManager* manager = TSleepTriggerManager::GetManager())
            manager->TriggerSleepMacros();
    }
};

std::unique_ptr<SleepWatcher> gSleepWatcher;

} // namespace

TSleepTriggerManager::~TSleepTriggerManager()
{
    Terminate();
}

TSleepTriggerManager* TSleepTriggerManager::GetManager()
{
    return dynamic_cast<TSleepTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeSleep));
}

void TSleepTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gSleepWatcher)
        gSleepWatcher = std::make_unique<SleepWatcher>();
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("sleep", "RegisterTrigger Sleep Trigger %ld", long(trigger->GetSerialNumber()));
}

void TSleepTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("sleep", "UnregisterTrigger Sleep Trigger %ld", long(trigger->GetSerialNumber()));
}

void TSleepTriggerManager::Terminate()
{
    gSleepWatcher.reset();
}

void TSleepTriggerManager::TriggerSleepMacros()
{
    TSystemEventFiring::FireAll(mRegistered, "sleep", "sleep", "Sleep", QStringLiteral(""));
}

bool TSleepTriggerManager::AnySleepTriggers()
{
    const TSleepTriggerManager* manager = GetManager();
    return manager && !manager->mRegistered.IsEmpty();
}
