// The manager of clipboard-filter triggers: it records which are registered, for the clipboard
// switcher's action menu, and never fires them itself.
#pragma once

#include <memory>
#include <vector>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TClipboardFilterTrigger.h"
#include "Triggers/TMenuBarListEntry.h"
#include "XCAF/XSerialSet.h"

class TClipboardFilterTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeClipboardFilter; }
    TClipboardFilterTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TClipboardFilterTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override { mRegistered.Insert(trigger->GetSerialNumber()); }
    void UnregisterTrigger(TBaseTrigger* trigger) override { mRegistered.Remove(trigger->GetSerialNumber()); }

    static TClipboardFilterTriggerManager* GetManager();

    // The switcher asks afresh each time it builds its action menu, and sorts the entries itself.
    // `list` must be empty; not sorted.
    void GetTMenuBarList(std::vector<std::unique_ptr<TMenuBarListEntry>>& list) const
    {
        TMenuBarListEntry::GetTMenuBarList(mRegistered, list);
    }

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
