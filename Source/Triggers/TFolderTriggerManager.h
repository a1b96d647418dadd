// The manager of folder triggers: it hands each registered trigger's interest to the folder
// monitor and fires the trigger whose interest UID a report names, with the file's full path.
#pragma once

#include <QHash>
#include <QString>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TFolderTrigger.h"

class TFolderTriggerManager final : public TBaseTriggerTypeManager
{
public:
    // Installs itself as the folder monitor's receiver of reports.
    TFolderTriggerManager();

    TriggerType GetTriggerType() const override { return kTriggerTypeFolder; }
    TFolderTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TFolderTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    // A report of the folder monitor (main thread).
    virtual void Trigger(const QString& uid, const QString& path);

    static TFolderTriggerManager* GetManager();

    bool IsRegistered(const QString& uid) const { return mTriggers.contains(uid); }

private:
    QHash<QString, TFolderTrigger*> mTriggers;
};
