#include "Conditions/CLocationCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "Platform/NetworkLocation.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kOperatorKey = QStringLiteral("LocationConditionType");
const QString kNameKey = QStringLiteral("LocationName");
} // namespace

void CLocationCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mOperator.SaveToDictionary(dictionary, kOperatorKey);
    dictionary.insert(kNameKey, mLocationName);
}

void CLocationCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mOperator.LoadFromDictionary(dictionary, kOperatorKey, kGenericConditionIs);
    mLocationName = PlistString(dictionary.value(kNameKey)).value_or(QStringLiteral(""));
}

int CLocationCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CLocationCondition&>(base);
    if (const int order =
            ConditionSupport::CompareValue(int32_t(mOperator.GetType()), int32_t(other.mOperator.GetType())))
        return order;
    return ConditionSupport::CompareText(mLocationName, other.mLocationName);
}

bool CLocationCondition::ConditionTrue()
{
    const auto location = Platform::NetworkLocation::Current().CurrentName();
    if (!location)
    {
        ConditionDesktop::LogUnreadable("Location", location.error());
        return false;
    }
    return mOperator.ConditionMatches(std::optional<QString>(*location), mLocationName, true, false);
}

QString CLocationCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cLocation_LongDescriptionFormat",
                                             mOperator.GetDescription(mLocationName));
}
