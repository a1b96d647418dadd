// Fires when a volume whose name matches is mounted, or unmounted when its flag is false; the volume's name
// is the trigger value.
#pragma once

#include "Triggers/TNamedThingTrigger.h"

class TVolumeTrigger final : public TNamedThingTrigger
{
public:
    TVolumeTrigger();
    TriggerType GetTriggerType() const override { return kTriggerTypeVolume; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
};
