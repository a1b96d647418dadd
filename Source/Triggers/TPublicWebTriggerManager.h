// The manager of public web triggers: it records which are registered. It never fires them;
// the web page lists the enabled macros that have such a trigger.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TPublicWebTrigger.h"
#include "XCAF/XSerialSet.h"

class TPublicWebTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypePublicWeb; }
    TPublicWebTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TPublicWebTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;

    static TPublicWebTriggerManager* GetManager();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
