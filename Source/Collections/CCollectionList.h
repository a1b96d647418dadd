// The ordered collections of a For Each action, iterated one after the other. Only the
// collection now producing is started: each later one starts when the one before it is
// exhausted, so a slow source at the end costs nothing until it is reached.
#pragma once

#include <memory>
#include <vector>

#include <QVariant>
#include <QVariantMap>

#include "Collections/CBaseCollection.h"

class StringSearchee;

class CCollectionList
{
public:
    CCollectionList() = default;
    // Clones every collection and takes the current index.
    CCollectionList(const CCollectionList& other);
    CCollectionList& operator=(const CCollectionList& other);
    CCollectionList(CCollectionList&&) noexcept = default;
    CCollectionList& operator=(CCollectionList&&) noexcept = default;
    ~CCollectionList();

    // Reads "CollectionList". An element that is not a readable collection is kept as it is
    // (CUnreadableCollection) and yields nothing.
    void LoadFromPropertyList(const QVariant& value);
    QVariantMap CopyToPropertyList() const;

    qsizetype GetCount() const { return qsizetype(mCollections.size()); }
    const CBaseCollection& GetCollection(qsizetype index) const { return *mCollections[size_t(index)]; }
    void AppendCollection(std::unique_ptr<CBaseCollection> collection);
    // The editor's operations; indexes are 0 to GetCount() - 1. Setting the object already
    // there deletes nothing.
    void SetCollectionAtIndex(qsizetype index, std::unique_ptr<CBaseCollection> collection);
    void RemoveCollectionAtIndex(qsizetype index);
    void UpdateToDefaultValues(bool forNewAction);

    void CollectionTestStart();
    // The current collection's answer; an exhausted collection hands over to the next one in
    // the same call. Nothing once every collection is exhausted.
    CollectionAnswer CollectionGetNext();
    void CollectionTestAbort();

    void AddMatchStrings(StringSearchee& searchee) const;

private:
    void Clear();

    std::vector<std::unique_ptr<CBaseCollection>> mCollections;
    qsizetype mCurrent = 0;
};
