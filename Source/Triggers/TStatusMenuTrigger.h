// The status-menu trigger puts its macro into the engine's status menu; the
// menu fires it when the user picks the macro. No settings of its own.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TStatusMenuTrigger final : public TBaseTrigger
{
public:
    TStatusMenuTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeStatusMenu; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;
};
