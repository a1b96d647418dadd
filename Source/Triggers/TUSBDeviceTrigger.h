// Fires when a USB device whose name matches is attached, or detached when its flag is false; the device's
// name is the trigger value.
#pragma once

#include "Triggers/TNamedThingTrigger.h"

class TUSBDeviceTrigger final : public TNamedThingTrigger
{
public:
    TUSBDeviceTrigger();
    TriggerType GetTriggerType() const override { return kTriggerTypeUSBDevice; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
};
