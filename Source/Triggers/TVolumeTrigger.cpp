#include "Triggers/TVolumeTrigger.h"

namespace
{
const TNamedThingTrigger::Keys kVolumeTriggerKeys{"Mounted",        "tVolumeTriggerTitle",   "tVolumeTriggerShortDesc",
                                     "tVolumeTrigger", "tVolumeTriggerMounted", "tVolumeTriggerUnmounted"};
} // namespace

TVolumeTrigger::TVolumeTrigger() : TNamedThingTrigger(kTriggerTypeVolume, kVolumeTriggerKeys) {}

std::unique_ptr<TBaseTrigger> TVolumeTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TVolumeTrigger(*this));
}
