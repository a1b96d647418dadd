#include "Triggers/TUSBDeviceTrigger.h"

namespace
{
const TNamedThingTrigger::Keys kKeys{"Attach",      "tUSBDeviceTriggerTitle", "tUSBTriggerShortDesc",
                                     "tUSBTrigger", "tUSBTriggerAttached",    "tUSBTriggerDetached"};
} // namespace

TUSBDeviceTrigger::TUSBDeviceTrigger() : TNamedThingTrigger(kTriggerTypeUSBDevice, kKeys) {}

std::unique_ptr<TBaseTrigger> TUSBDeviceTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TUSBDeviceTrigger(*this));
}
