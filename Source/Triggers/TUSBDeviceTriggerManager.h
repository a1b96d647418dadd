// The manager of USB device triggers: from its construction it observes the USB monitor's
// QV_USBDeviceChange and fires, in serial order, every registered trigger that the device's name
// and direction match, with the device's name as the trigger value.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TUSBDeviceTriggerManager final : public TBaseTriggerTypeManager, public XNotificationCenter
{
public:
    TUSBDeviceTriggerManager();
    ~TUSBDeviceTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeUSBDevice; }
    TUSBDeviceTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TUSBDeviceTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;

    static TUSBDeviceTriggerManager* GetManager();
    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
