#include "Conditions/CVariableCondition.h"

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kVariableKey = QStringLiteral("Variable");
} // namespace

const PlistFields<CVariableCondition>& CVariableCondition::Fields()
{
    static const PlistFields<CVariableCondition> fields{
        PlistKey<&CVariableCondition::mOperator>(QStringLiteral("VariableConditionType"),
                                                 kGenericConditionTypes, PlistWrite::Always,
                                                 kGenericConditionContains),
        PlistKey<&CVariableCondition::mValue>(QStringLiteral("VariableValue"), QStringLiteral("value"),
                                              PlistWrite::Always),
    };
    return fields;
}

void CVariableCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
    mVariable.SaveToDictionary(dictionary, kVariableKey);
}

void CVariableCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
    mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
}

int CVariableCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CVariableCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    if (const int order = ConditionSupport::CompareText(mVariable.GetName(), other.mVariable.GetName()))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

bool CVariableCondition::ConditionTrue()
{
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    const std::optional<QString> value =
        QVVariables::GetWithPassword(scope, mVariable.GetName(), QVVariables::AllowNil::Yes);
    return GenericCondition(mOperator).ConditionMatches(value, mValue, true, false);
}

QString CVariableCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cVariable_LongDescriptionFormat", mVariable.GetName(),
                                             GenericCondition(mOperator).GetDescription(mValue));
}

void CVariableCondition::UpdateToDefaultValues(bool forNewAction)
{
    mVariable.UpdateToDefaultValues(forNewAction);
}
