// The manager of wake triggers: every registered trigger fires once each time the system wakes
// (QV_SystemPowerWake, posted by the power watcher). The watcher of that notification is made at
// the first registration and stays while the manager lives. Main thread.
#pragma once

#include "Triggers/TWakeTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XSerialSet.h"

class TWakeTriggerManager final : public TBaseTriggerTypeManager
{
public:
    ~TWakeTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeWake; }
    TWakeTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TWakeTrigger*>(trigger); }
    const TWakeTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TWakeTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void TriggerWakeMacros();
    static TWakeTriggerManager* GetManager();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
