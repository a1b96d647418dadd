// The manager of power triggers: every registered trigger fires when the machine changes between
// battery and mains, with "1" when it now runs on battery and "0" when on mains. A notice that
// leaves the source as it was (a change of battery level) fires nothing. The source is watched
// from the first registration in the process for the rest of its life, and the stored state
// persists across macro reloads. Main thread.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TPowerTrigger.h"
#include "XCAF/XSerialSet.h"

class TPowerTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypePower; }
    TPowerTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TPowerTrigger*>(trigger); }
    const TPowerTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TPowerTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;

    void TriggerPowerMacros(bool onBattery);
    static TPowerTriggerManager* GetManager();
    // Compares the power source with the stored state and fires on a flip.
    static void PowerStateChanged();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }
    // Forgets the stored state and the watch (tests).
    static void ResetForTesting();

private:
    XSerialSet<uint32_t> mRegistered;
};
