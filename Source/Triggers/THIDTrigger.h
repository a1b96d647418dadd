// Stand-in: the device-key trigger; it keeps its dictionary and never fires.
#pragma once

#include "Triggers/TStandInTrigger.h"

class THIDTrigger final : public TStandInTrigger
{
public:
    THIDTrigger() : TStandInTrigger(kTriggerTypeHID) {}
    std::unique_ptr<TBaseTrigger> Clone() const override
    {
        return std::unique_ptr<TBaseTrigger>(new THIDTrigger(*this));
    }
    THIDTrigger* GetAsHIDTrigger() override { return this; }

    QString GetLongKeyDescription() const { return GetDescription(); }
};
