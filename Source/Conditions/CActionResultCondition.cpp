#include "Conditions/CActionResultCondition.h"

#include "Actions/Framework/HExecutorInterface.h"

const PlistFields<CActionResultCondition>& CActionResultCondition::Fields()
{
    static const PlistFields<CActionResultCondition> fields{
        PlistKey<&CActionResultCondition::mValue>(QStringLiteral("ActionResultText"), QStringLiteral("OK"),
                                                  PlistWrite::Always),
        PlistKey<&CActionResultCondition::mOperator>(QStringLiteral("ActionResultConditionType"),
                                                     kGenericConditionTypes, PlistWrite::Always,
                                                     kGenericConditionIsOK),
    };
    return fields;
}

void CActionResultCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CActionResultCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CActionResultCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CActionResultCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

bool CActionResultCondition::ConditionTrue()
{
    return GenericCondition(mOperator).ConditionMatches(
        std::optional<QString>(HExecutorInterface::Get().ExecutingActionResult()), mValue, true, false);
}

QString CActionResultCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cActionResult_LongDescriptionFormat",
                                             GenericCondition(mOperator).GetDescription(mValue));
}
