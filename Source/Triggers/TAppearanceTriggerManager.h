// The manager of appearance triggers: every registered trigger fires when the desktop's effective
// appearance changes, which the interface toolkit announces in this process with
// "EffectiveAppearanceChanged" after the desktop portal's colour scheme changed. The watcher is
// made at the first registration and stays while the manager lives. Main thread.
#pragma once

#include "Triggers/TAppearanceTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XSerialSet.h"

class TAppearanceTriggerManager final : public TBaseTriggerTypeManager
{
public:
    ~TAppearanceTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeAppearance; }
    TAppearanceTrigger* CastTrigger(TBaseTrigger* trigger) override
    {
        return dynamic_cast<TAppearanceTrigger*>(trigger);
    }
    const TAppearanceTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TAppearanceTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;

    void TriggerAppearanceMacros();
    static TAppearanceTriggerManager* GetManager();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
