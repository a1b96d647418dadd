// Stand-in: the subroutine trigger; only its kind is known here.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TSubroutineTrigger final : public TBaseTrigger
{
public:
    explicit TSubroutineTrigger(TriggerType type, QVariantMap dictionary) : TBaseTrigger(type, std::move(dictionary)) {}
    std::unique_ptr<TBaseTrigger> Clone() const override { return std::unique_ptr<TBaseTrigger>(new TSubroutineTrigger(*this)); }
    TSubroutineTrigger* GetSubroutineTrigger() override { return this; }
};
