// Stand-in: the collection types whose classes come with the file, application and image
// collections (files, the file-manager selection, volumes, applications, found images). Until a
// type's own class is written, this serves it: it reports the type and keeps every key of its
// dictionary exactly, so that a macro file round-trips unchanged. It yields no items and logs
// once per iteration that the collection is not available.
#pragma once

#include "Collections/CBaseCollection.h"
#include "XCAF/XPackedPlist.h"

class CStandInCollection : public CBaseCollection
{
public:
    explicit CStandInCollection(CollectionType type);
    CStandInCollection(const CStandInCollection& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override;
    CollectionType GetCollectionType() const override { return mType; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override { return CollectionAnswer::Nothing(); }
    void CollectionTestAbort() override {}
    QString GetDescription() const override;

    // The keys kept verbatim ("CollectionType" and "CollectionType2" excluded).
    QVariantMap KeptKeys() const;

private:
    CollectionType mType;
    // Packed: the kept keys are read only when the collection is saved or compared. Keys that
    // do not pack stay in mUnpackedKeys.
    XPackedPlist mKeys;
    QVariantMap mUnpackedKeys;
};
