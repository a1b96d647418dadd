#include "Conditions/CEnvironmentVariableCondition.h"

#include "Platform/EngineEnvironment.h"

const PlistFields<CEnvironmentVariableCondition>& CEnvironmentVariableCondition::Fields()
{
    static const PlistFields<CEnvironmentVariableCondition> fields{
        PlistKey<&CEnvironmentVariableCondition::mName>(QStringLiteral("EnvironmentVariable"), QString(),
                                                        PlistWrite::Always),
        PlistKey<&CEnvironmentVariableCondition::mValue>(QStringLiteral("EnvironmentVariableText"), QString(),
                                                         PlistWrite::Always),
        PlistKey<&CEnvironmentVariableCondition::mOperator>(
            QStringLiteral("EnvironmentVariableConditionType"), kGenericConditionTypes, PlistWrite::Always,
            kGenericConditionContains),
    };
    return fields;
}

void CEnvironmentVariableCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CEnvironmentVariableCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CEnvironmentVariableCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CEnvironmentVariableCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    if (const int order = ConditionSupport::CompareText(mName, other.mName))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

bool CEnvironmentVariableCondition::ConditionTrue()
{
    return GenericCondition(mOperator).ConditionMatches(Platform::EngineEnvironment::Value(mName), mValue,
                                                        true, false);
}

QString CEnvironmentVariableCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cEnvironmentVariable_LongDescriptionFormat", mName,
                                             GenericCondition(mOperator).GetDescription(mValue));
}
