// The manager of subroutine triggers: it records which are registered. It never fires them; the
// execute-subroutine action reads the called macro's trigger.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TSubroutineTrigger.h"
#include "XCAF/XSerialSet.h"

class TSubroutineTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeSubroutine; }
    TSubroutineTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TSubroutineTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;

    static TSubroutineTriggerManager* GetManager();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
