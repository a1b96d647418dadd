// Fires whenever the default sound output changes, with the new output's name as the trigger
// value. It carries no settings: any two are equal.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TAudioOutputDeviceTrigger final : public TBaseTrigger
{
public:
    TAudioOutputDeviceTrigger();

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeAudioOutputDevice; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

private:
    TAudioOutputDeviceTrigger(const TAudioOutputDeviceTrigger& other) = default;
};
