#include "Conditions/CTextCondition.h"


const PlistFields<CTextCondition>& CTextCondition::Fields()
{
    static const PlistFields<CTextCondition> fields{
        PlistKey<&CTextCondition::mOperator>(QStringLiteral("TextConditionType"), kGenericConditionTypes,
                                             PlistWrite::Always, kGenericConditionContains),
        PlistKey<&CTextCondition::mText>(QStringLiteral("Text"), QString(), PlistWrite::Always),
        PlistKey<&CTextCondition::mValue>(QStringLiteral("TextValue"), QString(), PlistWrite::Always),
    };
    return fields;
}

void CTextCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CTextCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CTextCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CTextCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    if (const int order = ConditionSupport::CompareText(mText, other.mText))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

bool CTextCondition::ConditionTrue()
{
    const QString text = ConditionSupport::ExpandTokens(mText, true);
    return GenericCondition(mOperator).ConditionMatches(std::optional<QString>(text), mValue, true, false);
}

QString CTextCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cText_LongDescriptionFormat", mText,
                                             GenericCondition(mOperator).GetDescription(mValue));
}
