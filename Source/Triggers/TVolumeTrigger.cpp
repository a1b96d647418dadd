#include "Triggers/TVolumeTrigger.h"

namespace
{
const TNamedThingTrigger::Keys kKeys{"Mounted",        "tVolumeTriggerTitle",   "tVolumeTriggerShortDesc",
                                     "tVolumeTrigger", "tVolumeTriggerMounted", "tVolumeTriggerUnmounted"};
} // namespace

TVolumeTrigger::TVolumeTrigger() : TNamedThingTrigger(kTriggerTypeVolume, kKeys) {}

std::unique_ptr<TBaseTrigger> TVolumeTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TVolumeTrigger(*this));
}
