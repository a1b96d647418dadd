// Stand-in: the typed-string trigger; only its kind, and the case it matched (set by the
// typed-string manager when it fires), are known here.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TTypedStringTrigger final : public TBaseTrigger
{
public:
    explicit TTypedStringTrigger(TriggerType type, QVariantMap dictionary) : TBaseTrigger(type, std::move(dictionary)) {}
    std::unique_ptr<TBaseTrigger> Clone() const override { return std::unique_ptr<TBaseTrigger>(new TTypedStringTrigger(*this)); }
    TTypedStringTrigger* GetAsTypedStringTrigger() override { return this; }

    QString GetTypedString() const;
    // 0, 1 or 2, as the typed-string manager recorded when the typed text matched.
    int32_t GetMatchedCase() const { return mMatchedCase; }
    void SetMatchedCase(int32_t matchedCase) { mMatchedCase = matchedCase; }

private:
    int32_t mMatchedCase = 0;
};
