// Whether a mouse button is held (or not) at the moment of the test.
#pragma once

#include <cstdint>

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CMouseButtonCondition : public CBaseCondition
{
public:
    CMouseButtonCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CMouseButtonCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::MouseButton; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // 0 is the primary button.
    uint32_t mButton = 0;
    // True tests for the button being down, false for it being up.
    bool mPressed = true;

private:
    static const PlistFields<CMouseButtonCondition>& Fields();
};
