#include "Collections/CFilesCollection.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <QDirIterator>

#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kSortOrderNames[] = {"Alphabetical",     "FileSize",  "CreationDate",
                                           "ModificationDate", "AddedDate", "DownloadedDate",
                                           "LastUsedDate",     "Recursive"};
constexpr PlistEnum<CFilesCollection::SortOrder> kSortOrders{kSortOrderNames,
                                                             CFilesCollection::kAlphabetical};

const QString kRecursiveKey = QStringLiteral("Recursive");

// Whole seconds since 1970, truncated toward zero like the platform's date conversion.
int64_t Seconds(const struct timespec& time)
{
    return time.tv_sec < 0 && time.tv_nsec > 0 ? int64_t(time.tv_sec) + 1 : int64_t(time.tv_sec);
}

// The key an entry sorts by; nullopt when it cannot be read. Links are described themselves,
// never their targets, as the entry's own attributes are.
std::optional<int64_t> SortKey(CFilesCollection::SortOrder order, const QString& path)
{
    const QByteArray native = path.toUtf8();
    if (order == CFilesCollection::kCreationDate)
    {
        struct statx info = {};
        if (statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
            !(info.stx_mask & STATX_BTIME))
            return std::nullopt;
        return Seconds({time_t(info.stx_btime.tv_sec), long(info.stx_btime.tv_nsec)});
    }
    struct stat info = {};
    if (lstat(native.constData(), &info) != 0)
        return std::nullopt;
    switch (order)
    {
    case CFilesCollection::kFileSize:
        return int64_t(info.st_size);
    case CFilesCollection::kModificationDate:
        return Seconds(info.st_mtim);
    case CFilesCollection::kAddedDate:
        // Moving or renaming an entry into a folder sets its change time, which makes that the
        // nearest record this system keeps of when the entry arrived.
        return Seconds(info.st_ctim);
    case CFilesCollection::kDownloadedDate:
        // Downloads carry the address they came from; their arrival is their download.
        if (lgetxattr(native.constData(), "user.xdg.origin.url", nullptr, 0) < 0)
            return std::nullopt;
        return Seconds(info.st_ctim);
    case CFilesCollection::kLastUsedDate:
        return Seconds(info.st_atim);
    default:
        return std::nullopt;
    }
}
} // namespace

CFilesCollection::CFilesCollection() = default;

CFilesCollection::CFilesCollection(const CFilesCollection& other)
    : CBaseCollection(other), mPath(other.mPath), mSortOrder(other.mSortOrder), mReverse(other.mReverse),
      mIncludeInvisibles(other.mIncludeInvisibles)
{
}

CFilesCollection::~CFilesCollection()
{
    ReleaseEnumerator();
}

const PlistFields<CFilesCollection>& CFilesCollection::Fields()
{
    static const PlistFields<CFilesCollection> fields{
        PlistKey<&CFilesCollection::mPath>(QStringLiteral("Path"), QString(), PlistWrite::Always),
        PlistKey<&CFilesCollection::mSortOrder>(QStringLiteral("SortOrder"), kSortOrders, PlistWrite::Always),
        PlistKey<&CFilesCollection::mReverse>(QStringLiteral("Reverse"), false),
        PlistKey<&CFilesCollection::mIncludeInvisibles>(QStringLiteral("IncludeInvisibles"), false),
    };
    return fields;
}

void CFilesCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CFilesCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
    // Older files stored only whether the folder was walked recursively; that alone decides.
    if (const std::optional<bool> recursive = PlistBool(dictionary.value(kRecursiveKey)))
        mSortOrder = *recursive ? kRecursive : kAlphabetical;
}

int CFilesCollection::CompareWithSame(const CBaseCollection& base) const
{
    const auto& other = static_cast<const CFilesCollection&>(base);
    if (const int order = qvr::pathStandardCompare(mPath, other.mPath))
        return order < 0 ? -1 : 1;
    if (const int order = CollectionSupport::CompareValue(mSortOrder, other.mSortOrder))
        return order;
    return CollectionSupport::CompareValue(mIncludeInvisibles, other.mIncludeInvisibles);
}

void CFilesCollection::ReleaseEnumerator()
{
    mEnumerator.reset();
    mEntries.clear();
    mEntries.shrink_to_fit();
    mPosition = 0;
}

void CFilesCollection::CollectionTestStart()
{
    ReleaseEnumerator();
    const std::optional<QString> folder = FileReference::PathToActualPath(mPath);
    if (!folder || !folder->startsWith(u'/'))
    {
        QVLog("display", "Cant find folder %@", mPath);
        return;
    }
    // Hidden entries are those whose names begin with a dot. QDir::System keeps sockets, pipes
    // and dangling links, which are entries of the folder like any other. Without
    // FollowSymlinks the recursive walk lists a link to a folder but never enters it (so it
    // cannot loop or leave the tree), and a folder it may not read yields no entries.
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    if (mIncludeInvisibles)
        filters |= QDir::Hidden;
    mEnumerator = std::make_unique<QDirIterator>(QDir::cleanPath(*folder), filters,
                                                 mSortOrder == kRecursive ? QDirIterator::Subdirectories
                                                                          : QDirIterator::NoIteratorFlags);
}

CollectionAnswer CFilesCollection::CollectionGetNext()
{
    if (mSortOrder == kRecursive)
    {
        if (!mEnumerator)
            return CollectionAnswer::Nothing();
        if (!mEnumerator->hasNext())
        {
            mEnumerator.reset();
            return CollectionAnswer::Nothing();
        }
        return CollectionAnswer::Item(mEnumerator->next());
    }
    if (mEnumerator)
    {
        for (int taken = 0; taken < kEntriesPerCall; ++taken)
        {
            if (!mEnumerator->hasNext())
            {
                FinishGathering();
                break;
            }
            Entry entry{mEnumerator->next()};
            if (mSortOrder != kAlphabetical)
            {
                if (const std::optional<int64_t> key = SortKey(mSortOrder, entry.path))
                    entry.key = *key;
                else
                    QVLog("always", "Failed to get sort for %@", entry.path);
            }
            mEntries.push_back(std::move(entry));
        }
        return CollectionAnswer::NotYet();
    }
    if (mPosition < mEntries.size())
        return CollectionAnswer::Item(mEntries[mPosition++].path);
    return CollectionAnswer::Nothing();
}

void CFilesCollection::FinishGathering()
{
    mEnumerator.reset();
    if (mSortOrder == kAlphabetical)
        std::sort(mEntries.begin(), mEntries.end(),
                  [](const Entry& a, const Entry& b)
                  { return QVLocalizedStandardCompare(a.path, b.path) < 0; });
    else
        std::sort(mEntries.begin(), mEntries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
    if (mReverse)
        std::reverse(mEntries.begin(), mEntries.end());
    mPosition = 0;
}

QString CFilesCollection::GetDescription() const
{
    const QByteArray orderKey =
        QByteArrayLiteral("clFiles") + kSortOrders.Name(mSortOrder) + QByteArrayLiteral("_LongDescription");
    const QString described = CollectionSupport::LocalizedFormat(orderKey.constData(), mPath);
    const QByteArray extraKey =
        QVFormat("clFilesExtra%d%d_LongDescription", int(mReverse), int(mIncludeInvisibles)).toLatin1();
    return CollectionSupport::LocalizedFormat(extraKey.constData(), described);
}

void CFilesCollection::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCollection::AddMatchStrings(searchee);
    searchee.Add(mPath);
}
