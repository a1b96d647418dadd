#include "Triggers/TUnlockTriggerManager.h"

#include <optional>

#include <QStringList>

#include "Defines/QVPreferences.h"
#include "Platform/SessionLockWatcher.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{

bool gLocked = false;
// Read once for the engine's run.
std::optional<QStringList> gLockApps;
std::optional<QStringList> gNotUnlockedApps;

bool gWatchingSession = false;

void ReadListsOnce()
{
    if (gLockApps)
        return;
    gLockApps = QVPreferences::Get(QVPreferences::kLockApplicationsListID).split(u',');
    gNotUnlockedApps = QVPreferences::Get(QVPreferences::kNotUnlockedApplicationsListID).split(u',');
}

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
    if (!gWatchingSession)
    {
        gWatchingSession = true;
        const bool available = Platform::SessionLockWatcher::Start(
            [](Platform::SessionLockWatcher::Event event)
            {
                if (TUnlockTriggerManager* manager = GetManager())
                    manager->LowLevelSessionChanged(int(event));
            });
        if (!available)
            QVLog("always", "%@", "Screen lock changes are not available on this system");
    }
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
    ReadListsOnce();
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

void TUnlockTriggerManager::LowLevelSessionChanged(int event)
{
    const QString name = event == 0 ? QStringLiteral("session lock")
                         : event == 1 ? QStringLiteral("screen saver")
                                      : QStringLiteral("session unlock");
    if (gLocked)
    {
        if (event != 2)
        {
            QVLog("UnlockExtra", "Locked ignored %@", name);
            return;
        }
        QVLog("Unlock", "Became Unlocked with %@", name);
        gLocked = false;
        TriggerUnlockMacros();
    }
    else if (event == 0)
    {
        QVLog("Unlock", "Became Locked with %@", name);
        gLocked = true;
    }
    else
        QVLog("UnlockExtra", "Unlocked ignored %@", name);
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
    Platform::SessionLockWatcher::Stop();
    gWatchingSession = false;
    gNotUnlockedApps.reset();
}
