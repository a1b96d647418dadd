// The manager of display triggers: every registered trigger fires when the screens' layout
// changes, with the words of what changed ("Added", "Removed", "Enabled", "Disabled", "Mirrored",
// "Unmirrored", "Shape", "Moved", "Main", "Mode", in that order, joined by ","). Changes that
// arrive within 0.3 seconds of the first are gathered into one firing. The desktop is watched
// only while triggers are registered. Main thread.
#pragma once

#include <cstdint>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TDisplayTrigger.h"
#include "XCAF/XSerialSet.h"

class TDisplayTriggerManager final : public TBaseTriggerTypeManager
{
public:
    ~TDisplayTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeDisplay; }
    TDisplayTrigger* CastTrigger(TBaseTrigger* trigger) override { return dynamic_cast<TDisplayTrigger*>(trigger); }
    const TDisplayTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TDisplayTrigger*>(trigger);
    }
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void DidAdjustMacros() override;
    void Terminate() override;

    void DisplayLayoutChanged(uint32_t flags);
    static TDisplayTriggerManager* GetManager();
    // The trigger value for a set of change flags.
    static QString ChangeWords(uint32_t flags);
    // What the desktop reports: the change flags, 1 meaning a reconfiguration begins.
    static void MyDisplayReconfigurationCallBack(uint32_t flags);
    static bool IsMonitoring();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegisteredTriggers; }

private:
    static void StartMonitoring();
    static void StopMonitoring();

    XSerialSet<uint32_t> mRegisteredTriggers;
};
