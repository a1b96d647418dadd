// The wake trigger fires its macro each time the system wakes from sleep. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TWakeTrigger final : public TBaseTrigger
{
public:
    TWakeTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeWake; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TWakeTrigger(const TWakeTrigger& other) = default;
};
