// The manager of time-of-day triggers: one fire-time queue for all of them.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TTimeTrigger.h"
#include "Triggers/TTimeTriggerTimes.h"

class TTimeTriggerManager final : public TBaseTriggerTypeManager
{
public:
    using Times = TTimeTriggerTimes<TTimeTriggerManager, TTimeTrigger>;

    ~TTimeTriggerManager() override { mTimes.Terminate(); }

    TriggerType GetTriggerType() const override { return kTriggerTypeTime; }
    TTimeTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TTimeTrigger*>(trigger); }
    const TTimeTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TTimeTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override { mTimes.RegisterTrigger(CastTrigger(trigger)); }
    void UnregisterTrigger(TBaseTrigger* trigger) override { mTimes.UnregisterTrigger(CastTrigger(trigger)); }
    void Terminate() override { mTimes.Terminate(); }

    static TTimeTriggerManager* GetManager();

    Times& GetTimes() { return mTimes; }

private:
    Times mTimes;
};
