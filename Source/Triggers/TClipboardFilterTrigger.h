// The clipboard-filter trigger never fires by itself: it offers its macro in the clipboard
// switcher's action menu, which fires it for the chosen clipboard. It has no settings.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TClipboardFilterTrigger : public TBaseTrigger
{
public:
    TClipboardFilterTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeClipboardFilter; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;
};
