// The public web trigger makes its macro one of those offered on the engine's public web page; the
// web server reads the macro's trigger list, so the trigger itself never fires. It has no settings of its
// own.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TPublicWebTrigger final : public TBaseTrigger
{
public:
    TPublicWebTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypePublicWeb; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;
};
