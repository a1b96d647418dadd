// True when a calculation evaluates to a number that does not count as zero.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CCalculationCondition : public CBaseCondition
{
public:
    CCalculationCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CCalculationCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Calculation; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    QString mText = QStringLiteral("1");

private:
    static const PlistFields<CCalculationCondition>& Fields();
};
