// The manager of periodic triggers: a fire-time queue of its own, run exactly as the time-of-day
// triggers' queue.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TPeriodicTrigger.h"
#include "Triggers/TTimeTriggerTimes.h"

class TPeriodicTriggerManager final : public TBaseTriggerTypeManager
{
public:
    using Times = TTimeTriggerTimes<TPeriodicTriggerManager, TPeriodicTrigger>;

    ~TPeriodicTriggerManager() override { mTimes.Terminate(); }

    TriggerType GetTriggerType() const override { return kTriggerTypePeriodic; }
    TPeriodicTrigger* CastTrigger(TBaseTrigger* trigger) override
    {
        return dynamic_cast<TPeriodicTrigger*>(trigger);
    }
    const TPeriodicTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TPeriodicTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override { mTimes.RegisterTrigger(CastTrigger(trigger)); }
    void UnregisterTrigger(TBaseTrigger* trigger) override { mTimes.UnregisterTrigger(CastTrigger(trigger)); }
    void Terminate() override { mTimes.Terminate(); }

    static TPeriodicTriggerManager* GetManager();

    Times& GetTimes() { return mTimes; }

private:
    Times mTimes;
};
