// The engineLaunch trigger fires its macro each time the engine starts, once its macros are loaded. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TEngineLaunchTrigger final : public TBaseTrigger
{
public:
    TEngineLaunchTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeEngineLaunch; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TEngineLaunchTrigger(const TEngineLaunchTrigger& other) = default;
};
