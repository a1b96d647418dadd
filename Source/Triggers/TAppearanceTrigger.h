// The appearance trigger fires its macro when the desktop's appearance (light or dark) changes. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TAppearanceTrigger final : public TBaseTrigger
{
public:
    TAppearanceTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeAppearance; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TAppearanceTrigger(const TAppearanceTrigger& other) = default;
};
