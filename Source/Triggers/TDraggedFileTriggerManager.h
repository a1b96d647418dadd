// The manager of dragged-file triggers: it counts, per macro UID, the registered dragged-file
// triggers of that macro, so that a palette entry accepts dropped files only for such a macro.
#pragma once

#include <map>

#include <QHash>
#include <QString>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TDraggedFileTrigger.h"

class TDraggedFileTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeDraggedFile; }
    TDraggedFileTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TDraggedFileTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;

    static TDraggedFileTriggerManager* GetManager();

    bool MacroContainsDraggedFileTrigger(const QString& macroUID) const;

private:
    // Macro UID -> number of its registered triggers.
    QHash<QString, int> mMacroUIDs;
    // The UID each registered trigger counted, as the macro's UID may change meanwhile.
    std::map<uint32_t, QString> mCountedUIDs;
};
