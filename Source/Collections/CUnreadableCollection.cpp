#include "Collections/CUnreadableCollection.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

CUnreadableCollection::CUnreadableCollection(const QVariant& element, const QString& reason)
    : mElement(element), mReason(reason)
{
}

CUnreadableCollection::CUnreadableCollection(const CUnreadableCollection& other)
    : CBaseCollection(other), mElement(other.mElement), mReason(other.mReason)
{
}

void CUnreadableCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    if (const std::optional<QVariantMap> kept = PlistDictionary(mElement))
        for (auto it = kept->constBegin(); it != kept->constEnd(); ++it)
            dictionary.insert(it.key(), it.value());
}

int CUnreadableCollection::CompareWithSame(const CBaseCollection& other) const
{
    const auto& theirs = static_cast<const CUnreadableCollection&>(other);
    if (PlistEqual(mElement, theirs.mElement))
        return 0;
    return CollectionSupport::CompareText(QVFormat("%@", mElement), QVFormat("%@", theirs.mElement)) < 0 ? -1
                                                                                                         : 1;
}

std::unique_ptr<CBaseCollection> CUnreadableCollection::Clone() const
{
    return std::make_unique<CUnreadableCollection>(*this);
}

CollectionType CUnreadableCollection::GetCollectionType() const
{
    if (const std::optional<QVariantMap> dictionary = PlistDictionary(mElement))
        if (const std::optional<QString> name =
                PlistString(dictionary->value(QStringLiteral("CollectionType"))))
            if (const std::optional<CollectionType> type = CollectionTypeFromName(*name))
                return *type;
    return kUnreadableCollectionType;
}

void CUnreadableCollection::CollectionTestStart()
{
    QVLog("always", "A collection that could not be read (%@) yields nothing: %@", mReason, mElement);
}

QString CUnreadableCollection::GetCollectionTypeDescription() const
{
    return qvr::localized(QStringLiteral("clUnreadableTitle"));
}

QString CUnreadableCollection::GetCollectionEditorDescription() const
{
    return qvr::localized(QStringLiteral("cleUnreadableTitle"));
}

QString CUnreadableCollection::GetDescription() const
{
    return QVFormat(qvr::localized(QStringLiteral("clUnreadable_LongDescriptionFormat")), mReason);
}
