// Stand-in: the typed-string trigger; only its kind is known here.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TTypedStringTrigger final : public TBaseTrigger
{
public:
    explicit TTypedStringTrigger(TriggerType type, QVariantMap dictionary) : TBaseTrigger(type, std::move(dictionary)) {}
    std::unique_ptr<TBaseTrigger> Clone() const override { return std::unique_ptr<TBaseTrigger>(new TTypedStringTrigger(*this)); }
    TTypedStringTrigger* GetAsTypedStringTrigger() override { return this; }

    QString GetTypedString() const;
};
