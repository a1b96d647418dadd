// The sleep trigger fires its macro when the system is about to sleep; the sleep waits for the macros it starts. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TSleepTrigger final : public TBaseTrigger
{
public:
    TSleepTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeSleep; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TSleepTrigger(const TSleepTrigger& other) = default;
};
