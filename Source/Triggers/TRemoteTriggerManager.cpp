#include "Triggers/TRemoteTriggerManager.h"

#include "MFramework/RemoteTriggerMonitor.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

TRemoteTrigger* TRemoteTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return dynamic_cast<TRemoteTrigger*>(trigger);
}

const TRemoteTrigger* TRemoteTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return dynamic_cast<const TRemoteTrigger*>(trigger);
}

TRemoteTriggerManager* TRemoteTriggerManager::GetManager()
{
    return dynamic_cast<TRemoteTriggerManager*>(TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeRemote));
}

void TRemoteTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    const uint32_t serial = trigger->GetSerialNumber();
    mRegistered.Insert(serial);
    RemoteTriggerMonitor::RegisterTrigger(serial);
    QVLog("RemoteTrigger", "RegisterTrigger Remote Trigger %ld", long(serial));
}

void TRemoteTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    const uint32_t serial = trigger->GetSerialNumber();
    mRegistered.Remove(serial);
    RemoteTriggerMonitor::UnregisterTrigger(serial);
    QVLog("RemoteTrigger", "UnregisterTrigger Remote Trigger %ld", long(serial));
}

void TRemoteTriggerManager::WillAdjustMacros()
{
    RemoteTriggerMonitor::DeferChanges();
}

void TRemoteTriggerManager::DidAdjustMacros()
{
    RemoteTriggerMonitor::ProcessChanges();
}

QSet<QString> TRemoteTriggerManager::GetFullNameSet() const
{
    QSet<QString> names;
    for (uint32_t serial : mRegistered)
    {
        const TRemoteTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            continue;
        }
        names.insert(trigger->GetFullName());
    }
    return names;
}

void TRemoteTriggerManager::HandleRemote(const QString& name, const QString& value)
{
    QVLog("RemoteTrigger", "HandleRemote Remote Trigger %@ TriggerValue %@", name, value);
    if (name.isEmpty())
    {
        QVAssertFailed("!IsEmpty( trigger )");
        return;
    }
    for (uint32_t serial : mRegistered.GetValues())
    {
        TRemoteTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial));
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            continue;
        }
        if (trigger->GetFullName() == name)
            trigger->DoTriggerFire(value);
    }
}
