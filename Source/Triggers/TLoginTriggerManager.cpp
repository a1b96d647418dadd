#include "Triggers/TLoginTriggerManager.h"

#include "Triggers/TSystemEventFiring.h"

namespace
{

std::function<bool()>& IsLoginItemHook()
{
    static std::function<bool()> hook;
    return hook;
}

} // namespace

void TLoginTriggerManager::SetIsLoginItemHook(std::function<bool()> hook)
{
    IsLoginItemHook() = std::move(hook);
}

TLoginTriggerManager::TLoginTriggerManager()
{
    AddObserver(QStringLiteral("QV_PerformLaunchActions"));
}

TLoginTriggerManager::~TLoginTriggerManager()
{
    Terminate();
}

void TLoginTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Login", "RegisterTrigger Login Trigger %ld", long(trigger->GetSerialNumber()));
}

void TLoginTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Login", "UnregisterTrigger Login Trigger %ld", long(trigger->GetSerialNumber()));
}

void TLoginTriggerManager::Terminate()
{
    RemoveEveryObserver();
}

void TLoginTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name != QLatin1String("QV_PerformLaunchActions"))
        return;
    if (!IsLoginItemHook() || !IsLoginItemHook()())
        return;
    QVLog("always", "%@", "Daemon launched by login window. Initiating login actions.");
    TriggerLoginMacros();
}

void TLoginTriggerManager::TriggerLoginMacros()
{
    TSystemEventFiring::FireAll(mRegistered, "Login", "Login", "Login", QStringLiteral(""));
}
