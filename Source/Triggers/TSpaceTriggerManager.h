// The manager of space triggers: every registered trigger fires when another desktop (workspace)
// becomes the current one. The desktop is watched from the manager's construction until it is
// terminated. Main thread.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TSpaceTrigger.h"
#include "XCAF/XSerialSet.h"

class TSpaceTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TSpaceTriggerManager();
    ~TSpaceTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeSpace; }
    TSpaceTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TSpaceTrigger*>(trigger); }
    const TSpaceTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TSpaceTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void TriggerSpaceMacros();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
    bool mObserving = false;
};
