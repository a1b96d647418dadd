// The entries of a folder. Every order but "Recursive" lists the folder's own entries, gathered
// at most 100 per call (answering "not yet" meanwhile, so a large folder never stalls the
// executor), then sorted once; "Recursive" streams the whole tree one entry per call, in the
// order the file system gives, without building a list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Collections/CBaseCollection.h"
#include "XCAF/XPlistFields.h"

class QDirIterator;

class CFilesCollection : public CBaseCollection
{
public:
    enum SortOrder : int32_t
    {
        kAlphabetical = 0,
        kFileSize,
        kCreationDate,
        kModificationDate,
        kAddedDate,
        kDownloadedDate,
        kLastUsedDate,
        kRecursive,
    };
    static constexpr int kEntriesPerCall = 100;

    CFilesCollection();
    CFilesCollection(const CFilesCollection& other);
    ~CFilesCollection() override;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CFilesCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Files; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override;
    void CollectionTestAbort() override { ReleaseEnumerator(); }
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // Drops the enumerator, the gathered paths and their sort keys.
    void ReleaseEnumerator();

    QString mPath;
    SortOrder mSortOrder = kAlphabetical;
    bool mReverse = false;
    bool mIncludeInvisibles = false;

private:
    struct Entry
    {
        QString path;
        int64_t key = 0;
    };
    static const PlistFields<CFilesCollection>& Fields();
    void FinishGathering();

    std::unique_ptr<QDirIterator> mEnumerator;
    std::vector<Entry> mEntries;
    size_t mPosition = 0;
};
