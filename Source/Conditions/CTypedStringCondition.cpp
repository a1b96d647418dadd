#include "Conditions/CTypedStringCondition.h"

#include "Actions/Framework/HExecutorInterface.h"

namespace
{
constexpr const char* kCaseNames[] = {"None", "TitleCase", "Uppercase"};
constexpr PlistEnum<TrippedCaseBehaviour> kCases{kCaseNames, kTrippedCaseNone};
} // namespace

const PlistFields<CTypedStringCondition>& CTypedStringCondition::Fields()
{
    static const PlistFields<CTypedStringCondition> fields{
        PlistKey<&CTypedStringCondition::mCase>(QStringLiteral("TrippedCaseBehaviour"), kCases,
                                                PlistWrite::Always),
    };
    return fields;
}

void CTypedStringCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CTypedStringCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CTypedStringCondition::CompareWithSame(const CBaseCondition& base) const
{
    return ConditionSupport::CompareValue(mCase, static_cast<const CTypedStringCondition&>(base).mCase);
}

bool CTypedStringCondition::ConditionTrue()
{
    // Outside any execution no trigger gave a case (and asking the executor would assert).
    const int32_t tripped = HExecutorInterface::Get().SafeGetThisExecutionGroup().isNull()
                                ? 0
                                : HExecutorInterface::Get().GetTrippedCase();
    return tripped == int32_t(mCase);
}

QString CTypedStringCondition::GetDescription() const
{
    static const char* const kCaseKeys[] = {"cTypedStringNone", "cTypedStringTitleCase",
                                            "cTypedStringUpperCase"};
    const int index = (mCase >= kTrippedCaseNone && mCase <= kTrippedCaseUppercase) ? mCase : 0;
    return ConditionSupport::LocalizedFormat("cTypedString_LongDescriptionTitle",
                                             ConditionSupport::LocalizedText(kCaseKeys[index]));
}
