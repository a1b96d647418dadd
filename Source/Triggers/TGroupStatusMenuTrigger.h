// Stand-in: the group-status-menu trigger; only its kind is known here.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TGroupStatusMenuTrigger final : public TBaseTrigger
{
public:
    explicit TGroupStatusMenuTrigger(TriggerType type, QVariantMap dictionary) : TBaseTrigger(type, std::move(dictionary)) {}
    std::unique_ptr<TBaseTrigger> Clone() const override { return std::unique_ptr<TBaseTrigger>(new TGroupStatusMenuTrigger(*this)); }
    TGroupStatusMenuTrigger* GetGroupStatusMenuTrigger() override { return this; }
};
