// The login trigger fires its macro when the engine starts as part of logging in. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TLoginTrigger final : public TBaseTrigger
{
public:
    TLoginTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeLogin; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TLoginTrigger(const TLoginTrigger& other) = default;
};
