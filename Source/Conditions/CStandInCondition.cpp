#include "Conditions/CStandInCondition.h"

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kConditionTypeKey = QStringLiteral("ConditionType");
} // namespace

CStandInCondition::CStandInCondition(ConditionType type) : mType(type) {}

// A copy is a fresh condition for a fresh run: it reports again.
CStandInCondition::CStandInCondition(const CStandInCondition& other)
    : CBaseCondition(other), mType(other.mType), mKeys(other.mKeys), mUnpackedKeys(other.mUnpackedKeys)
{
}

QVariantMap CStandInCondition::KeptKeys() const
{
    return mKeys.IsNull() ? mUnpackedKeys : mKeys.ToMap();
}

void CStandInCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    const QVariantMap kept = KeptKeys();
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        dictionary.insert(it.key(), it.value());
}

void CStandInCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    static const XPackedPlist::KeySet typeKey{kConditionTypeKey};
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(dictionary, typeKey))
    {
        mKeys = std::move(*packed);
        mUnpackedKeys.clear();
        return;
    }
    mKeys = XPackedPlist();
    mUnpackedKeys = dictionary;
    mUnpackedKeys.remove(kConditionTypeKey);
}

int CStandInCondition::CompareWithSame(const CBaseCondition& other) const
{
    const QVariantMap mine = KeptKeys();
    const QVariantMap theirs = static_cast<const CStandInCondition&>(other).KeptKeys();
    if (PlistEqual(mine, theirs))
        return 0;
    return ConditionSupport::CompareText(QVFormat("%@", mine), QVFormat("%@", theirs)) < 0 ? -1 : 1;
}

std::unique_ptr<CBaseCondition> CStandInCondition::Clone() const
{
    return std::make_unique<CStandInCondition>(*this);
}

bool CStandInCondition::ConditionTrue()
{
    // Once per condition: a Pause Until asks every millisecond.
    if (!mReported)
        QVLog("always", "The %@ condition is not available on this system", ConditionTypeName(mType));
    mReported = true;
    return false;
}

QString CStandInCondition::GetDescription() const
{
    return GetConditionTypeDescription();
}
