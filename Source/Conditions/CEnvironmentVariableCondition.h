// Tests a variable of the engine's environment (the map child processes receive); an unset
// variable is an absent text.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "XCAF/XPlistFields.h"

class CEnvironmentVariableCondition : public CBaseCondition
{
public:
    CEnvironmentVariableCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CEnvironmentVariableCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::EnvironmentVariable; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    GenericConditionType mOperator = kGenericConditionContains;
    // A new condition asks about the user; a loaded one without the keys is empty.
    QString mName = QStringLiteral("USER");
    QString mValue = QStringLiteral("jappleseed");

private:
    static const PlistFields<CEnvironmentVariableCondition>& Fields();
};
