// A list element that could not be read as a collection (an unknown type, a value that is not a
// dictionary, a key that makes its type refuse to load). The editor saves the whole macro file,
// so dropping such an element would lose it for good: the list keeps it here as it was read and
// writes it back unchanged. It yields no items, so the loop sees the other collections only.
#pragma once

#include "Collections/CBaseCollection.h"

class CUnreadableCollection : public CBaseCollection
{
public:
    // `reason` is the loader's message.
    CUnreadableCollection(const QVariant& element, const QString& reason);
    CUnreadableCollection(const CUnreadableCollection& other);

    QVariant ListElementValue() const override { return mElement; }

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override;
    // The type the element names when it names one, else kUnreadableCollectionType.
    CollectionType GetCollectionType() const override;
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override { return CollectionAnswer::Nothing(); }
    void CollectionTestAbort() override {}
    QString GetCollectionTypeDescription() const override;
    QString GetCollectionEditorDescription() const override;
    QString GetDescription() const override;

    const QVariant& Element() const { return mElement; }
    const QString& Reason() const { return mReason; }

private:
    QVariant mElement;
    QString mReason;
};

constexpr CollectionType kUnreadableCollectionType = CollectionType(-1);
