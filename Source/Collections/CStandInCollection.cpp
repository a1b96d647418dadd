#include "Collections/CStandInCollection.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kCollectionTypeKey = QStringLiteral("CollectionType");
const QString kCollectionType2Key = QStringLiteral("CollectionType2");
} // namespace

CStandInCollection::CStandInCollection(CollectionType type) : mType(type) {}

CStandInCollection::CStandInCollection(const CStandInCollection& other)
    : CBaseCollection(other), mType(other.mType), mKeys(other.mKeys), mUnpackedKeys(other.mUnpackedKeys)
{
}

QVariantMap CStandInCollection::KeptKeys() const
{
    return mKeys.IsNull() ? mUnpackedKeys : mKeys.ToMap();
}

void CStandInCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    const QVariantMap kept = KeptKeys();
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        dictionary.insert(it.key(), it.value());
}

void CStandInCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    // The type keys are the factory's: a legacy name or a second type name is not written back.
    static const XPackedPlist::KeySet typeKeys{kCollectionTypeKey, kCollectionType2Key};
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(dictionary, typeKeys))
    {
        mKeys = std::move(*packed);
        mUnpackedKeys.clear();
        return;
    }
    mKeys = XPackedPlist();
    mUnpackedKeys = dictionary;
    mUnpackedKeys.remove(kCollectionTypeKey);
    mUnpackedKeys.remove(kCollectionType2Key);
}

int CStandInCollection::CompareWithSame(const CBaseCollection& other) const
{
    const QVariantMap mine = KeptKeys();
    const QVariantMap theirs = static_cast<const CStandInCollection&>(other).KeptKeys();
    if (PlistEqual(mine, theirs))
        return 0;
    return CollectionSupport::CompareText(QVFormat("%@", mine), QVFormat("%@", theirs)) < 0 ? -1 : 1;
}

std::unique_ptr<CBaseCollection> CStandInCollection::Clone() const
{
    return std::make_unique<CStandInCollection>(*this);
}

void CStandInCollection::CollectionTestStart()
{
    QVLog("always", "The %@ collection is not available on this system", CollectionTypeName(mType));
}

QString CStandInCollection::GetDescription() const
{
    return GetCollectionTypeDescription();
}
