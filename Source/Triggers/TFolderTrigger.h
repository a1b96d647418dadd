// The folder trigger fires when a file is added to or removed from a folder, with the file's
// full path as the trigger value. Its watch request lives in the folder monitor; the request's
// UID names the trigger to it.
#pragma once

#include "Triggers/TBaseTrigger.h"
#include "Utility/Files/DirectoryMonitor.h"

class TFolderTrigger : public TBaseTrigger
{
public:
    TFolderTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeFolder; }
    // Throws XException "interest" when the dictionary has no "Interest".
    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    // Keeps the interest's UID.
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;

    const DirectoryMonitor::Interest& GetInterest() const { return mInterest; }
    DirectoryMonitor::Interest& GetInterest() { return mInterest; }
    // A copy watches under a number of its own, so the two never share one watch request.
    void UpdateForPasteOrAdd() override;

private:
    DirectoryMonitor::Interest mInterest;
};
