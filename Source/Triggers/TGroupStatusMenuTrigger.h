// Stand-in: the group-status-menu trigger; it keeps its dictionary and never fires.
#pragma once

#include "Triggers/TStandInTrigger.h"

class TGroupStatusMenuTrigger final : public TStandInTrigger
{
public:
    TGroupStatusMenuTrigger() : TStandInTrigger(kTriggerTypeGroupStatusMenu) {}
    std::unique_ptr<TBaseTrigger> Clone() const override
    {
        return std::unique_ptr<TBaseTrigger>(new TGroupStatusMenuTrigger(*this));
    }
    TGroupStatusMenuTrigger* GetGroupStatusMenuTrigger() override { return this; }
};
