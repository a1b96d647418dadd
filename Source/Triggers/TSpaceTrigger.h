// The space trigger fires its macro when another desktop (workspace) becomes the current one. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TSpaceTrigger final : public TBaseTrigger
{
public:
    TSpaceTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeSpace; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TSpaceTrigger(const TSpaceTrigger& other) = default;
};
