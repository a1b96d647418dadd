// The manager of clipboard triggers: from the first registration on, it watches for changes of
// the system clipboard and fires every registered clipboard trigger, in serial order, with an
// empty trigger value.
#pragma once

#include <memory>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TClipboardTrigger.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TClipboardTriggerManager final : public TBaseTriggerTypeManager
{
public:
    ~TClipboardTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeClipboard; }
    TClipboardTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TClipboardTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void TriggerClipboardMacros();

    static TClipboardTriggerManager* GetManager();
    // Whether the clipboard is being watched (tests).
    static bool IsWatching();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
