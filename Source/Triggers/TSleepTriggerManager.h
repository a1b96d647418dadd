// The manager of sleep triggers: every registered trigger fires when the system announces that it
// will sleep (QV_SystemPowerSleep); the power watcher holds the sleep back while the macros they
// start run. The watcher of that notification is made at the first registration and stays while
// the manager lives. Main thread.
#pragma once

#include "Triggers/TSleepTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XSerialSet.h"

class TSleepTriggerManager final : public TBaseTriggerTypeManager
{
public:
    ~TSleepTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeSleep; }
    TSleepTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TSleepTrigger*>(trigger); }
    const TSleepTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TSleepTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void TriggerSleepMacros();
    static TSleepTriggerManager* GetManager();
    // Whether the manager exists and has a registered trigger.
    static bool AnySleepTriggers();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
