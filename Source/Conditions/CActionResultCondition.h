// Tests the result of the previous action of the running execution: "OK", its failure text,
// or "No Action" outside any execution.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "XCAF/XPlistFields.h"

class CActionResultCondition : public CBaseCondition
{
public:
    CActionResultCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CActionResultCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::ActionResult; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    GenericConditionType mOperator = kGenericConditionIsOK;
    QString mValue = QStringLiteral("OK");

private:
    static const PlistFields<CActionResultCondition>& Fields();
};
