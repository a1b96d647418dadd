// Stand-in: the manager of group-status-menu triggers, which answers whether a macro has a
// registered trigger of its kind.
#pragma once

#include <QHash>
#include <QString>

#include "Triggers/TTriggerManager.h"

class TGroupStatusMenuTriggerManager final : public TTriggerManager
{
public:
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override { mRegistered.clear(); }

    bool MacroContainsGroupStatusMenuTrigger(const QString& macroUID) const;
    // The first registered trigger of that macro, or null.
    TBaseTrigger* GroupStatusMenuTriggerOfMacro(const QString& macroUID) const;

private:
    QMultiHash<QString, TBaseTrigger*> mRegistered;
};
