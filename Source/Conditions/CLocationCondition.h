// Whether the current network location's name passes a text test. A machine that cannot tell
// its location makes the condition false (logged) for every operator.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"

class CLocationCondition : public CBaseCondition
{
public:
    CLocationCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // A missing name is the empty text, not "Automatic".
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CLocationCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Location; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    GenericCondition mOperator{kGenericConditionIs};
    QString mLocationName = QStringLiteral("Automatic");
};
