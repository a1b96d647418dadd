#include "Triggers/TClipboardTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Tells the clipboard manager of every change of the system clipboard.
class ClipboardWatcher final : public XNotificationCenter
{
public:
    ClipboardWatcher() { AddObserver(QStringLiteral("QV_SystemClipboardChanged")); }
    ~ClipboardWatcher() override { RemoveEveryObserver(); }

    void NotificationCallback(const QString&, const std::optional<QVariantMap>&) override
    {
        if (TClipboardTriggerManager* manager = TClipboardTriggerManager::GetManager())
            manager->TriggerClipboardMacros();
    }
};

std::unique_ptr<ClipboardWatcher> gClipboardWatcher;

} // namespace

TClipboardTriggerManager::~TClipboardTriggerManager()
{
    gClipboardWatcher.reset();
}

TClipboardTrigger* TClipboardTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeClipboard
               ? dynamic_cast<TClipboardTrigger*>(trigger)
               : nullptr;
}

const TClipboardTrigger* TClipboardTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeClipboard
               ? dynamic_cast<const TClipboardTrigger*>(trigger)
               : nullptr;
}

TClipboardTriggerManager* TClipboardTriggerManager::GetManager()
{
    return dynamic_cast<TClipboardTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeClipboard));
}

bool TClipboardTriggerManager::IsWatching()
{
    return gClipboardWatcher != nullptr;
}

void TClipboardTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!gClipboardWatcher)
        gClipboardWatcher = std::make_unique<ClipboardWatcher>();
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("ClipboardTrigger", "RegisterTrigger Clipboard Trigger %ld", long(trigger->GetSerialNumber()));
}

void TClipboardTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("ClipboardTrigger", "UnregisterTrigger Clipboard Trigger %ld", long(trigger->GetSerialNumber()));
}

void TClipboardTriggerManager::Terminate()
{
    gClipboardWatcher.reset();
}

void TClipboardTriggerManager::TriggerClipboardMacros()
{
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        QVLog("ClipboardTrigger", "Fire Clipboard Trigger %ld", long(serial));
        if (TBaseTrigger* trigger = GetTriggerBySerialNumber(serial))
        {
            trigger->DoTriggerFire(QStringLiteral("")); // empty, not null: null passes the description
        }
        else
        {
            QVAssertFailed("pTrigger");
            QVLog("ClipboardTrigger", "Lost Clipboard Trigger %ld", long(serial));
        }
    }
}
