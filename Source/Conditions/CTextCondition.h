// Tests a token text, expanded when tested, against a value.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "XCAF/XPlistFields.h"

class CTextCondition : public CBaseCondition
{
public:
    CTextCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<CTextCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::Text; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    GenericConditionType mOperator = kGenericConditionContains;
    QString mText;
    QString mValue;

private:
    static const PlistFields<CTextCondition>& Fields();
};
