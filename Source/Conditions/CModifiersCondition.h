// Which modifier keys are down and which are up at the moment of the test; modifiers named in
// neither mask do not matter. A desktop that cannot read the keyboard makes the condition
// false (logged).
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Utility/Keyboard/Modifiers.h"

class CModifiersCondition : public CBaseCondition
{
public:
    // Command, shift, caps lock, option and control: what a stored mask keeps.
    static constexpr uint32_t kStoredModifiers = 7936;

    CModifiersCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException without a "ModifiersDown" or "ModifiersUp" that fits in 32 bits
    // unsigned; each mask is cut to the five modifiers.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CModifiersCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Modifiers; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // Every modifier of `down` in `current` and none of `up`.
    static bool Answer(uint32_t down, uint32_t up, uint32_t current);

    uint32_t mModifiersDown = kCarbonCommand;
    uint32_t mModifiersUp = 0;
};
