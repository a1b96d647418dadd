// Whether one key is down or up at the moment of the test. A desktop that cannot read the
// keyboard makes both kinds false (logged).
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Utility/Keyboard/Modifiers.h"

class CKeyCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kDown = 0,
        kUp = 1,
    };

    CKeyCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException without a "KeyCode" that fits in 32 bits unsigned.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<CKeyCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::Key; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    Kind mKind = kDown;
    uint32_t mKeyCode = kNoKeyCode;
};
