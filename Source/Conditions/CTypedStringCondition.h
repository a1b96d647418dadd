// True when the running execution's typed-string trigger was typed in this letter case.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

enum TrippedCaseBehaviour : int32_t
{
    kTrippedCaseNone = 0,
    kTrippedCaseTitleCase = 1,
    kTrippedCaseUppercase = 2,
};

class CTypedStringCondition : public CBaseCondition
{
public:
    CTypedStringCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CTypedStringCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::TypedString; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    TrippedCaseBehaviour mCase = kTrippedCaseNone;

private:
    static const PlistFields<CTypedStringCondition>& Fields();
};
