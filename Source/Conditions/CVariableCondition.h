// Tests a variable's real value (password variables included; a missing variable is an absent
// text) in the scope of the running execution.
#pragma once

#include "Actions/Sources/VariableContainer.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "XCAF/XPlistFields.h"

class CVariableCondition : public CBaseCondition
{
public:
    CVariableCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CVariableCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Variable; }
    bool ConditionTrue() override;
    QString GetDescription() const override;
    // Editor: a placeholder variable name becomes the user's last chosen variable.
    void UpdateToDefaultValues(bool forNewAction) override;

    GenericConditionType mOperator = kGenericConditionContains;
    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mValue = QStringLiteral("value");

private:
    static const PlistFields<CVariableCondition>& Fields();
};
