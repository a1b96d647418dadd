#include "Triggers/TWakeTriggerManager.h"

#include <memory>

#include "Triggers/TSystemEventFiring.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

class WakeWatcher final : public XNotificationCenter
{
public:
    WakeWatcher() { AddObserver(QStringLiteral("QV_SystemPowerWake")); }
    ~WakeWatcher() override { RemoveEveryObserver(); }
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>&) override
    {
        if (name != QLatin1String("QV_SystemPowerWake"))
            return;
        if (TWakeTriggerManager* manager = TWakeTriggerManager::GetManager())
            manager->TriggerWakeMacros();
    }
};

std::unique_ptr<WakeWatcher> gWakeWatcher;

} // namespace

TWakeTriggerManager::~TWakeTriggerManager()
{
    Terminate();
}

TWakeTriggerManager* TWakeTriggerManager::GetManager()
{
    return dynamic_cast<TWakeTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeWake));
}

void TWakeTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gWakeWatcher)
        gWakeWatcher = std::make_unique<WakeWatcher>();
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Wake", "RegisterTrigger Wake Trigger %ld", long(trigger->GetSerialNumber()));
}

void TWakeTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Wake", "UnregisterTrigger Wake Trigger %ld", long(trigger->GetSerialNumber()));
}

void TWakeTriggerManager::Terminate()
{
    gWakeWatcher.reset();
}

void TWakeTriggerManager::TriggerWakeMacros()
{
    TSystemEventFiring::FireAll(mRegistered, "Wake", "Wake", "Wake", QStringLiteral(""));
}
