// The manager of status-menu triggers: it records which are registered; the status menu asks it
// for its entries when it is rebuilt.
#pragma once

#include <memory>
#include <vector>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TMenuBarListEntry.h"
#include "Triggers/TStatusMenuTrigger.h"
#include "XCAF/XSerialSet.h"

class TStatusMenuTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeStatusMenu; }
    TStatusMenuTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TStatusMenuTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override { mRegistered.Insert(trigger->GetSerialNumber()); }
    void UnregisterTrigger(TBaseTrigger* trigger) override { mRegistered.Remove(trigger->GetSerialNumber()); }

    static TStatusMenuTriggerManager* GetManager();

    // `list` must be empty; not sorted.
    void GetTMenuBarList(std::vector<std::unique_ptr<TMenuBarListEntry>>& list) const
    {
        TMenuBarListEntry::GetTMenuBarList(mRegistered, list);
    }

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
