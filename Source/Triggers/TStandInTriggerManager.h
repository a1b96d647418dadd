// The manager of a trigger type that is not built yet: it records which triggers are registered
// and watches nothing, so none of them fires. The first registration logs "The <type> trigger is
// not available on this system", <type> being the type's title less its word "Trigger".
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XSerialSet.h"

class TStandInTriggerManager : public TBaseTriggerTypeManager
{
public:
    explicit TStandInTriggerManager(TriggerType type) : mType(type) {}

    TriggerType GetTriggerType() const override { return mType; }
    TBaseTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TBaseTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override { mRegistered.Remove(trigger->GetSerialNumber()); }

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    TriggerType mType;
    XSerialSet<uint32_t> mRegistered;
    bool mToldUnavailable = false;
};
