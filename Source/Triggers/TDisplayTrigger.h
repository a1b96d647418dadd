// The display trigger fires its macro when screens are added, removed, moved or change mode; the value names what changed. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TDisplayTrigger final : public TBaseTrigger
{
public:
    TDisplayTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeDisplay; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TDisplayTrigger(const TDisplayTrigger& other) = default;
};
