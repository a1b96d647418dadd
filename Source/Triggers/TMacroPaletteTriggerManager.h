// The manager of macro-palette triggers: it records which are registered, and the global macro
// palette asks it for its items when it is shown. Once the macros of a launch are loaded it has
// the shared palette made.
#pragma once

#include <vector>

#include "MFramework/MacroPaletteItem.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TMacroPaletteTrigger.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class TMacroPaletteTriggerManager final : public TBaseTriggerTypeManager, public XNotificationCenter
{
public:
    TMacroPaletteTriggerManager();
    ~TMacroPaletteTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeMacroPalette; }
    TMacroPaletteTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TMacroPaletteTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override { mRegistered.Insert(trigger->GetSerialNumber()); }
    void UnregisterTrigger(TBaseTrigger* trigger) override { mRegistered.Remove(trigger->GetSerialNumber()); }
    void Terminate() override { RemoveEveryObserver(); }
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;

    static TMacroPaletteTriggerManager* GetManager();

    // One item per registered trigger that still exists, sorted stably in the palette's order;
    // `items` must be empty.
    void GetMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const;

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }

private:
    XSerialSet<uint32_t> mRegistered;
};
