// The manager of group-status-menu triggers: it counts each registered trigger under its macro's
// UID, so a group's status menu can ask which of its macros get an item.
#pragma once

#include <QHash>
#include <QString>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TGroupStatusMenuTrigger.h"

class TGroupStatusMenuTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeGroupStatusMenu; }
    TGroupStatusMenuTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TGroupStatusMenuTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override { mRegistered.clear(); }

    static TGroupStatusMenuTriggerManager* GetManager();

    bool MacroContainsGroupStatusMenuTrigger(const QString& macroUID) const;
    // The first registered trigger of that macro, or null.
    TGroupStatusMenuTrigger* GroupStatusMenuTriggerOfMacro(const QString& macroUID) const;

private:
    QMultiHash<QString, TBaseTrigger*> mRegistered;
};
