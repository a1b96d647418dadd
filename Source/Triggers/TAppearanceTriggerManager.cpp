#include "Triggers/TAppearanceTriggerManager.h"

#include <memory>

#include <QDBusConnectionInterface>

#include "Platform/SessionBus.h"
#include "Triggers/TSystemEventFiring.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

const QString kEffectiveAppearanceChangedNotification = QStringLiteral("EffectiveAppearanceChanged");

class AppearanceChangedWatcher final
{
public:
    AppearanceChangedWatcher()
    {
        XNotificationCenter::AddApplicationInternalObserver(
            this, [](const XNotification&) { doEffectiveAppearanceChanged(); },
            kEffectiveAppearanceChangedNotification);
    }
    ~AppearanceChangedWatcher() { XNotificationCenter::RemoveApplicationInternalObserver(this); }
    AppearanceChangedWatcher(const AppearanceChangedWatcher&) = delete;
    AppearanceChangedWatcher& operator=(const AppearanceChangedWatcher&) = delete;

    static void doEffectiveAppearanceChanged()
    {
        if (TAppearanceTriggerManager* manager = TAppearanceTriggerManager::GetManager())
            manager->TriggerAppearanceMacros();
    }
};

std::unique_ptr<AppearanceChangedWatcher> gAppearanceChangedWatcher;

// The appearance comes from the desktop portal's colour scheme: without a portal it never changes.
void TellIfPortalMissing()
{
    static bool told = false;
    if (told)
        return;
    told = true;
    const QDBusConnection bus = Platform::SessionBus();
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value())
        return;
    QVLog("always", "%@", "Appearance changes are not available on this system");
}

} // namespace

TAppearanceTriggerManager::~TAppearanceTriggerManager()
{
    gAppearanceChangedWatcher.reset();
}

TAppearanceTriggerManager* TAppearanceTriggerManager::GetManager()
{
    return dynamic_cast<TAppearanceTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeAppearance));
}

void TAppearanceTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gAppearanceChangedWatcher)
    {
        gAppearanceChangedWatcher = std::make_unique<AppearanceChangedWatcher>();
        TellIfPortalMissing();
    }
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Appearance", "RegisterTrigger Appearance Trigger %ld", long(trigger->GetSerialNumber()));
}

void TAppearanceTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Appearance", "UnregisterTrigger Appearance Trigger %ld", long(trigger->GetSerialNumber()));
}

void TAppearanceTriggerManager::TriggerAppearanceMacros()
{
    TSystemEventFiring::FireAll(mRegistered, "Appearance", "Appearance", "Appearance", QStringLiteral(""));
}
