#include "Triggers/TUSBDeviceTriggerManager.h"

#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

TUSBDeviceTriggerManager::TUSBDeviceTriggerManager()
{
    AddObserver(QStringLiteral("QV_USBDeviceChange"));
}

TUSBDeviceTriggerManager::~TUSBDeviceTriggerManager()
{
    RemoveEveryObserver();
}

TUSBDeviceTrigger* TUSBDeviceTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeUSBDevice
               ? static_cast<TUSBDeviceTrigger*>(trigger)
               : nullptr;
}

const TUSBDeviceTrigger* TUSBDeviceTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeUSBDevice
               ? static_cast<const TUSBDeviceTrigger*>(trigger)
               : nullptr;
}

TUSBDeviceTriggerManager* TUSBDeviceTriggerManager::GetManager()
{
    return dynamic_cast<TUSBDeviceTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeUSBDevice));
}

void TUSBDeviceTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("USBDevice", "RegisterTrigger USB Device Trigger %ld", long(trigger->GetSerialNumber()));
}

void TUSBDeviceTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("USBDevice", "UnregisterTrigger USB Device Trigger %ld", long(trigger->GetSerialNumber()));
}

void TUSBDeviceTriggerManager::Terminate()
{
    RemoveEveryObserver();
}

void TUSBDeviceTriggerManager::NotificationCallback(const QString&,
                                                    const std::optional<QVariantMap>& userInfo)
{
    const QVariantMap info = userInfo.value_or(QVariantMap());
    const std::optional<QString> name = PlistString(info.value(QStringLiteral("Name")));
    const std::optional<bool> attached = PlistBool(info.value(QStringLiteral("Attached")));
    if (!name)
        QVAssertFailed("name");
    if (!attached)
        QVAssertFailed("attachedNumber");
    if (!name)
        return;
    const bool isAttached = attached.value_or(false);
    QVLog("USBDevice", "USB NotificationCallback for %@ %@", name->left(64),
          isAttached ? "attached" : "detatched");
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : mRegistered.GetValues())
    {
        TBaseTrigger* found = GetTriggerBySerialNumber(serial);
        TUSBDeviceTrigger* trigger = CastTrigger(found);
        if (!trigger)
        {
            QVAssertFailed("pTrigger");
            continue;
        }
        if (trigger->CheckFire(*name, isAttached))
            trigger->DoTriggerFire(*name);
    }
}
