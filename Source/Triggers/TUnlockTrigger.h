// The unlock trigger fires its macro each time the screen is unlocked. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TUnlockTrigger final : public TBaseTrigger
{
public:
    TUnlockTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeUnlock; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TUnlockTrigger(const TUnlockTrigger& other) = default;
};
