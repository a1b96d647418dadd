#include "Triggers/TUnlockTriggerManager.h"

#include <optional>

#include <QStringList>

#include "Defines/QVPreferences.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{

bool gLocked = false;
// Read once for the engine's run.
std::optional<QStringList> gLockApps;
std::optional<QStringList> gNotUnlockedApps;

} // namespace

TBaseTrigger* TUnlockTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeUnlock ? trigger : nullptr;
}

const TBaseTrigger* TUnlockTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeUnlock ? trigger : nullptr;
}

void TUnlockTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Unlock", "RegisterTrigger Unlock Trigger %ld", long(trigger->GetSerialNumber()));
}

void TUnlockTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Unlock", "UnregisterTrigger Unlock Trigger %ld", long(trigger->GetSerialNumber()));
}

TUnlockTriggerManager* TUnlockTriggerManager::GetManager()
{
    return dynamic_cast<TUnlockTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeUnlock));
}

void TUnlockTriggerManager::LowLevelFrontApplicationChanged(const QString& bundleIdentifier)
{
    if (!gLockApps)
    {
        gLockApps = QVPreferences::Get(QVPreferences::kLockApplicationsListID).split(u',');
        gNotUnlockedApps = QVPreferences::Get(QVPreferences::kNotUnlockedApplicationsListID).split(u',');
    }
    if (bundleIdentifier.isEmpty())
        QVAssertFailed("bundleIdentifier");
    if (gLocked)
    {
        if (gNotUnlockedApps->contains(bundleIdentifier))
        {
            QVLog("UnlockExtra", "Locked ignored %@", bundleIdentifier);
            return;
        }
        QVLog("Unlock", "Became Unlocked with %@", bundleIdentifier);
        gLocked = false;
        TriggerUnlockMacros();
    }
    else if (gLockApps->contains(bundleIdentifier))
    {
        QVLog("Unlock", "Became Locked with %@", bundleIdentifier);
        gLocked = true;
    }
    else
        QVLog("UnlockExtra", "Unlocked ignored %@", bundleIdentifier);
}

void TUnlockTriggerManager::TriggerUnlockMacros()
{
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        QVLog("Unlock", "Fire Unlock Trigger %ld", long(serial));
        if (TBaseTrigger* trigger = GetTriggerBySerialNumber(serial))
            trigger->DoTriggerFire(QStringLiteral("")); // empty, not null: null passes the description
        else
        {
            QVAssertFailed("pTrigger");
            QVLog("Unlock", "Lost Unlock Trigger %ld", long(serial));
        }
    }
}

void TUnlockTriggerManager::ResetForTesting()
{
    gLocked = false;
    gLockApps.reset();
    gNotUnlockedApps.reset();
}
