// Stand-in: the device-key trigger; only its kind is known here.
#pragma once

#include "Triggers/TBaseTrigger.h"

class THIDTrigger final : public TBaseTrigger
{
public:
    explicit THIDTrigger(TriggerType type, QVariantMap dictionary) : TBaseTrigger(type, std::move(dictionary)) {}
    std::unique_ptr<TBaseTrigger> Clone() const override { return std::unique_ptr<TBaseTrigger>(new THIDTrigger(*this)); }
    THIDTrigger* GetAsHIDTrigger() override { return this; }

    QString GetLongKeyDescription() const { return GetDescription(); }
};
