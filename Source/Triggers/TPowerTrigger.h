// The power trigger fires its macro when the machine changes between battery and mains; the value is 1 on battery, 0 on mains. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TPowerTrigger final : public TBaseTrigger
{
public:
    TPowerTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypePower; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TPowerTrigger(const TPowerTrigger& other) = default;
};
