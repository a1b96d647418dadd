// The files collection: gathering in slices of 100 with "not yet" in between, the eight orders
// with reverse, hidden entries, the legacy "Recursive" key, and a recursive walk that stays in
// its tree and passes over folders it may not read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Collections/CCollectionList.h"
#include "Collections/CFilesCollection.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
using Order = CFilesCollection::SortOrder;

void MakeFile(const QString& path, qsizetype size = 0)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(size, 'x'));
}

void SetTimes(const QString& path, time_t accessed, time_t modified)
{
    const struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.toUtf8().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::unique_ptr<CFilesCollection> FilesIn(const QString& folder,
                                          Order order = CFilesCollection::kAlphabetical, bool reverse = false)
{
    auto collection = std::make_unique<CFilesCollection>();
    collection->mPath = folder;
    collection->mSortOrder = order;
    collection->mReverse = reverse;
    return collection;
}

struct FilesAnswers
{
    int notYet = 0; // before the first item
    QStringList items;
};

// Every answer until nothing; "not yet" counted only before the first item.
template <typename Collection> FilesAnswers DrainFiles(Collection& collection)
{
    FilesAnswers answers;
    collection.CollectionTestStart();
    for (int guard = 0; guard < 100000; ++guard)
    {
        CollectionAnswer answer = collection.CollectionGetNext();
        if (answer.IsNothing())
            return answers;
        if (answer.IsNotYet())
        {
            EXPECT_TRUE(answers.items.isEmpty()) << "not yet after an item";
            ++answers.notYet;
        }
        else
            answers.items << answer.TakeText();
    }
    ADD_FAILURE() << "never ended";
    return answers;
}

QStringList Names(const QStringList& paths, const QString& folder)
{
    QStringList names;
    for (const QString& path : paths)
        names << QDir(folder).relativeFilePath(path);
    return names;
}

// Permissions bind the superuser too while this lives: the calling thread drops the
// capabilities that override file permissions from its effective set (keeping them permitted)
// and takes them back at the end. For other users it changes nothing.
class ScopedWithoutPermissionOverride
{
public:
    ScopedWithoutPermissionOverride()
    {
        if (syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok = syscall(SYS_capset, &mHeader, reduced) == 0;
    }
    ~ScopedWithoutPermissionOverride()
    {
        if (ok)
            syscall(SYS_capset, &mHeader, mSaved);
    }
    bool ok = false;

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2] = {};
};

QVariantMap StoredFiles(const QVariantMap& keys)
{
    QVariantMap dictionary = keys;
    dictionary.insert(QStringLiteral("CollectionType"), QStringLiteral("Files"));
    return dictionary;
}
} // namespace

TEST(FilesCollection, GathersAHundredEntriesPerCallThenHandsOutTheSortedPaths)
{
    QTemporaryDir folder;
    for (int i = 0; i < 250; ++i)
        MakeFile(folder.filePath(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'))));
    const FilesAnswers answers = DrainFiles(*FilesIn(folder.path()));
    EXPECT_EQ(answers.notYet, 3);
    ASSERT_EQ(answers.items.size(), 250);
    EXPECT_EQ(answers.items.first(), folder.filePath(QStringLiteral("f000")));
    EXPECT_EQ(answers.items.last(), folder.filePath(QStringLiteral("f249")));

    // Through a list, the "not yet" answers hold the list at this collection.
    CCollectionList list;
    list.AppendCollection(FilesIn(folder.path()));
    const FilesAnswers listed = DrainFiles(list);
    EXPECT_EQ(listed.notYet, 3);
    EXPECT_EQ(listed.items, answers.items);

    // Slices of exactly 100: the counts around the slice edges tell 100 from its neighbours.
    const struct
    {
        int entries, notYet;
    } slices[] = {{0, 1}, {1, 1}, {99, 1}, {100, 2}, {199, 2}, {200, 3}};
    for (const auto& c : slices)
    {
        SCOPED_TRACE(c.entries);
        QTemporaryDir sized;
        for (int i = 0; i < c.entries; ++i)
            MakeFile(sized.filePath(QString::number(i)));
        const FilesAnswers sliced = DrainFiles(*FilesIn(sized.path()));
        EXPECT_EQ(sliced.notYet, c.notYet);
        EXPECT_EQ(sliced.items.size(), c.entries);
    }
    QTemporaryDir empty;
    const FilesAnswers noneRecursive = DrainFiles(*FilesIn(empty.path(), CFilesCollection::kRecursive));
    EXPECT_EQ(noneRecursive.notYet, 0);
    EXPECT_TRUE(noneRecursive.items.isEmpty());
}

TEST(FilesCollection, EachOrderAndItsReverse)
{
    ScopedLogPreferences log({});
    QTemporaryDir folder;
    // Names, sizes and times disagree with one another, so each order has its own answer.
    const struct
    {
        const char* name;
        qsizetype size;
        time_t accessed, modified;
    } files[] = {{"a", 30, 1000, 3000}, {"b9", 10, 3000, 1000}, {"b10", 20, 2000, 2000}};
    for (const auto& f : files)
    {
        MakeFile(folder.filePath(QString::fromLatin1(f.name)), f.size);
        SetTimes(folder.filePath(QString::fromLatin1(f.name)), f.accessed, f.modified);
    }
    // Creation and arrival times cannot be set; their answers are checked against the times the
    // file system reports.
    auto statKey = [&](Order order, const QString& name) -> int64_t
    {
        const QByteArray path = folder.filePath(name).toUtf8();
        struct statx info = {};
        EXPECT_EQ(statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &info),
                  0);
        return order == CFilesCollection::kCreationDate ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    };
    const QStringList byName{"a", "b9", "b10"};
    const struct
    {
        Order order;
        QStringList expected; // empty: ordered by what the file system reports
    } cases[] = {
        {CFilesCollection::kAlphabetical, byName},
        {CFilesCollection::kFileSize, {"b9", "b10", "a"}},
        {CFilesCollection::kModificationDate, {"b9", "b10", "a"}},
        {CFilesCollection::kLastUsedDate, {"a", "b10", "b9"}},
        {CFilesCollection::kCreationDate, {}},
        {CFilesCollection::kAddedDate, {}},
        // Nothing here was downloaded: every key is 0, so only the set of entries is known.
        {CFilesCollection::kDownloadedDate, {}},
        // The file system's own order, streamed without gathering, which reverse leaves alone.
        {CFilesCollection::kRecursive, {}},
    };
    for (const auto& c : cases)
    {
        QStringList unreversed;
        for (const bool reverse : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "order " << int(c.order) << (reverse ? " reversed" : ""));
            const bool recursive = c.order == CFilesCollection::kRecursive;
            const FilesAnswers answers = DrainFiles(*FilesIn(folder.path(), c.order, reverse));
            EXPECT_EQ(answers.notYet, recursive ? 0 : 1);
            QStringList names = Names(answers.items, folder.path());
            if (recursive && reverse)
            {
                EXPECT_EQ(names, unreversed);
            }
            unreversed = names;
            if (!c.expected.isEmpty())
            {
                QStringList expected = c.expected;
                if (reverse)
                    std::reverse(expected.begin(), expected.end());
                EXPECT_EQ(names, expected);
                continue;
            }
            if (c.order == CFilesCollection::kCreationDate || c.order == CFilesCollection::kAddedDate)
                for (qsizetype i = 1; i < names.size(); ++i)
                {
                    const int64_t before = statKey(c.order, names[i - 1]), after = statKey(c.order, names[i]);
                    EXPECT_TRUE(reverse ? before >= after : before <= after)
                        << names.join(u' ').toStdString();
                }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (QStringList{"a", "b10", "b9"}));
        }
    }
    // A key that cannot be read is said and counts as 0.
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(QStringLiteral("Failed to get sort for ") +
                                                       folder.filePath(QStringLiteral("a"))));

    // A download is ordered by when it arrived; one that is not still takes part, at 0.
    const QByteArray downloaded = folder.filePath(QStringLiteral("b9")).toUtf8();
    if (setxattr(downloaded.constData(), "user.xdg.origin.url", "https://example.org/b9", 22, 0) != 0)
        GTEST_SKIP() << "this file system refuses user extended attributes";
    EXPECT_EQ(
        Names(DrainFiles(*FilesIn(folder.path(), CFilesCollection::kDownloadedDate, true)).items, folder.path())
            .first(),
        QStringLiteral("b9"));
}

TEST(FilesCollection, HiddenEntriesOnlyWhenAskedAndRecursiveIgnoresReverse)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub/deeper")));
    MakeFile(folder.filePath(QStringLiteral(".hidden")));
    MakeFile(folder.filePath(QStringLiteral("visible")));
    MakeFile(folder.filePath(QStringLiteral("sub/inner")));
    MakeFile(folder.filePath(QStringLiteral("sub/deeper/deepest")));
    MakeFile(folder.filePath(QStringLiteral("sub/.secret")));

    auto plain = FilesIn(folder.path());
    EXPECT_EQ(Names(DrainFiles(*plain).items, folder.path()), (QStringList{"sub", "visible"}));
    plain->mIncludeInvisibles = true;
    EXPECT_EQ(Names(DrainFiles(*plain).items, folder.path()), (QStringList{".hidden", "sub", "visible"}));

    auto recursive = FilesIn(folder.path(), CFilesCollection::kRecursive);
    const FilesAnswers walked = DrainFiles(*recursive);
    EXPECT_EQ(walked.notYet, 0);
    QStringList names = Names(walked.items, folder.path());
    // Folders come before what they hold.
    EXPECT_LT(names.indexOf("sub"), names.indexOf("sub/inner"));
    EXPECT_LT(names.indexOf("sub/deeper"), names.indexOf("sub/deeper/deepest"));
    recursive->mReverse = true;
    EXPECT_EQ(Names(DrainFiles(*recursive).items, folder.path()), names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"sub", "sub/deeper", "sub/deeper/deepest", "sub/inner", "visible"}));
}

TEST(FilesCollection, RecursiveNeverFollowsFolderLinks)
{
    QTemporaryDir folder, outside;
    MakeFile(outside.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    MakeFile(folder.filePath(QStringLiteral("sub/inner")));
    // A link out of the tree and a link back up, which would loop.
    ASSERT_TRUE(QFile::link(outside.path(), folder.filePath(QStringLiteral("out"))));
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("sub/up"))));
    QStringList names =
        Names(DrainFiles(*FilesIn(folder.path(), CFilesCollection::kRecursive)).items, folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"out", "sub", "sub/inner", "sub/up"}));
}

TEST(FilesCollection, RecursiveSkipsFoldersItMayNotRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("open")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("shut")));
    MakeFile(folder.filePath(QStringLiteral("open/seen")));
    MakeFile(folder.filePath(QStringLiteral("shut/unseen")));
    ASSERT_EQ(chmod(folder.filePath(QStringLiteral("shut")).toUtf8().constData(), 0), 0);
    QStringList names;
    {
        ScopedWithoutPermissionOverride bound;
        ASSERT_TRUE(bound.ok) << "cannot give up the permission override";
        names = Names(DrainFiles(*FilesIn(folder.path(), CFilesCollection::kRecursive)).items, folder.path());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"open", "open/seen", "shut"}));
    chmod(folder.filePath(QStringLiteral("shut")).toUtf8().constData(), 0700);
}

TEST(FilesCollection, AFolderThatCannotBeResolvedIsLoggedAndYieldsNothing)
{
    ScopedLogPreferences log({});
    const FilesAnswers answers = DrainFiles(*FilesIn(QStringLiteral("relative/folder")));
    EXPECT_EQ(answers.notYet, 0);
    EXPECT_TRUE(answers.items.isEmpty());
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(QStringLiteral("Cant find folder relative/folder")));

    // A tilde is the home folder.
    MakeFile(QDir::home().filePath(QStringLiteral("in-home")));
    EXPECT_TRUE(DrainFiles(*FilesIn(QStringLiteral("~"))).items.contains(QDir::home().filePath("in-home")));
}

TEST(FilesCollection, KeysLoadWithTheirDefaultsAndTheLegacyRecursiveKey)
{
    const struct
    {
        QVariantMap stored;
        Order order;
        bool reverse, invisibles;
    } cases[] = {
        {StoredFiles({}), CFilesCollection::kAlphabetical, false, false},
        {StoredFiles({{"SortOrder", "LastUsedDate"}, {"Reverse", true}, {"IncludeInvisibles", true}}),
         CFilesCollection::kLastUsedDate, true, true},
        {StoredFiles({{"SortOrder", "filesize"}}), CFilesCollection::kAlphabetical, false, false},
        {StoredFiles({{"SortOrder", 1}, {"Reverse", 1}}), CFilesCollection::kAlphabetical, false, false},
        {StoredFiles({{"Recursive", false}, {"SortOrder", "FileSize"}}), CFilesCollection::kAlphabetical, false,
         false},
        {StoredFiles({{"Recursive", true}, {"SortOrder", "FileSize"}}), CFilesCollection::kRecursive, false,
         false},
        // Only a boolean is the legacy key.
        {StoredFiles({{"Recursive", 1}, {"SortOrder", "FileSize"}}), CFilesCollection::kFileSize, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        const std::unique_ptr<CBaseCollection> loaded = CBaseCollection::CreateFromPropertyList(c.stored);
        const auto* files = dynamic_cast<const CFilesCollection*>(loaded.get());
        ASSERT_TRUE(files);
        EXPECT_EQ(files->mSortOrder, c.order);
        EXPECT_EQ(files->mReverse, c.reverse);
        EXPECT_EQ(files->mIncludeInvisibles, c.invisibles);
    }

    // Path and order are always written, the flags only when set; the legacy key never.
    CFilesCollection files;
    EXPECT_TRUE(
        PlistEqual(files.CopyToPropertyList(), StoredFiles({{"Path", ""}, {"SortOrder", "Alphabetical"}})));
    const QVariantMap full = StoredFiles(
        {{"Path", "~/Desktop"}, {"SortOrder", "Recursive"}, {"Reverse", true}, {"IncludeInvisibles", true}});
    const std::unique_ptr<CBaseCollection> loaded = CBaseCollection::CreateFromPropertyList(full);
    EXPECT_TRUE(PlistEqual(loaded->CopyToPropertyList(), full));
    EXPECT_TRUE(PlistEqual(loaded->Clone()->CopyToPropertyList(), full));

    // The description names the folder, the order and the flags.
    auto described = FilesIn(QStringLiteral("~/Pictures"), CFilesCollection::kRecursive, true);
    EXPECT_EQ(described->GetDescription(),
              QStringLiteral("The files in ~/Pictures and its folders, reversed"));

    // Reverse takes no part in comparing.
    auto a = FilesIn(QStringLiteral("/x")), b = FilesIn(QStringLiteral("/x"));
    b->mReverse = true;
    EXPECT_EQ(a->Compare(*b), 0);
    b->mIncludeInvisibles = true;
    EXPECT_LT(a->Compare(*b), 0);
    EXPECT_GT(FilesIn(QStringLiteral("/y"))->Compare(*a), 0);
}
