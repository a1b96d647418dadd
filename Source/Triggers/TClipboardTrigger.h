// The clipboard trigger fires whenever the system clipboard changes, with an empty trigger value.
// It has no settings: any two compare equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TClipboardTrigger : public TBaseTrigger
{
public:
    TClipboardTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeClipboard; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;
};
