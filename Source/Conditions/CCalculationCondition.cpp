#include "Conditions/CCalculationCondition.h"

#include <cmath>

#include "Utility/Tokens/Calculate.h"

const PlistFields<CCalculationCondition>& CCalculationCondition::Fields()
{
    static const PlistFields<CCalculationCondition> fields{
        PlistKey<&CCalculationCondition::mText>(QStringLiteral("Text"), QStringLiteral("1"),
                                                PlistWrite::Always),
    };
    return fields;
}

void CCalculationCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CCalculationCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CCalculationCondition::CompareWithSame(const CBaseCondition& base) const
{
    return ConditionSupport::CompareText(mText, static_cast<const CCalculationCondition&>(base).mText);
}

bool CCalculationCondition::ConditionTrue()
{
    double value = 0;
    if (!Calculate::CalculateValue(mText, value))
        return false;
    // Single-precision rounding noise counts as zero, whatever its sign.
    return std::fabs(value) > 1.0 / double(1 << 23);
}

QString CCalculationCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cCalculation_LongDescription", mText);
}
