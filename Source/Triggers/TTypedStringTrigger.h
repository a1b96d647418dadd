// Stand-in: the typed-string trigger; it keeps its dictionary and never fires. The case it
// matched is set by the typed-string manager when it fires.
#pragma once

#include "Triggers/TStandInTrigger.h"

class TTypedStringTrigger final : public TStandInTrigger
{
public:
    TTypedStringTrigger() : TStandInTrigger(kTriggerTypeTypedString) {}
    std::unique_ptr<TBaseTrigger> Clone() const override
    {
        return std::unique_ptr<TBaseTrigger>(new TTypedStringTrigger(*this));
    }
    TTypedStringTrigger* GetAsTypedStringTrigger() override { return this; }

    QString GetTypedString() const;
    // 0, 1 or 2, as the typed-string manager recorded when the typed text matched.
    int32_t GetMatchedCase() const { return mMatchedCase; }
    void SetMatchedCase(int32_t matchedCase) { mMatchedCase = matchedCase; }

private:
    int32_t mMatchedCase = 0;
};
