// The macro-palette trigger puts its macro into the global macro palette; the
// palette fires it when the user picks the macro. No settings of its own.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TMacroPaletteTrigger final : public TBaseTrigger
{
public:
    TMacroPaletteTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeMacroPalette; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;
};
