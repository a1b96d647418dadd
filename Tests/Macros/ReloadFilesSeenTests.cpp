#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>

#include "Macros/MMacroFilesSeen.h"
#include "Macros/MMacroSharing.h"
#include "TestSupport.h"

namespace
{

QByteArray Content(int n)
{
    return QByteArray("content ") + QByteArray::number(n);
}

class FilesSeenTest : public ::testing::Test
{
protected:
    void SetUp() override { MMacroFilesSeen::ResetForTesting(); }
};

TEST_F(FilesSeenTest, AddSeenIsVisibleToALaterLookup)
{
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(Content(1), false));
    MMacroFilesSeen::AddSeen(Content(1));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(1), false));
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(Content(2), false));
    // A lookup without the add flag records nothing.
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(Content(2), false));
    // With the flag: not seen the first time, seen the second.
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(Content(3), true));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(3), true));
}

// A lookup handed its digest ahead answers as one that hashes; the save that follows a recorded
// lookup reuses that digest only for the very same bytes.
TEST_F(FilesSeenTest, ADigestWorkedOutAheadServesOnlyTheBytesItWasMadeFrom)
{
    const QByteArray first = Content(1);
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(first, true, MMacroFilesSeen::Digest(first)));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(1), false));

    // The same size, other content, in a buffer of its own.
    MMacroFilesSeen::AddSeen(Content(2));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(2), false));

    // Bytes changed after their lookup are hashed afresh.
    QByteArray changed = Content(3);
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(changed, true));
    changed[0] = 'C';
    MMacroFilesSeen::AddSeen(changed);
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(changed, false));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(3), false));
}

TEST_F(FilesSeenTest, RemembersTheFirstContentThrough101MoreAndForgetsItAtThe102nd)
{
    MMacroFilesSeen::AddSeen(Content(0));
    for (int n = 1; n <= 101; ++n)
        MMacroFilesSeen::AddSeen(Content(n));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(0), false));
    MMacroFilesSeen::AddSeen(Content(102));
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(Content(0), false));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(102), false));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(52), false));
}

TEST_F(FilesSeenTest, AFullCurrentSetRotatesWhateverIsRecorded)
{
    // Below the limit, recording the same content again changes nothing.
    MMacroFilesSeen::AddSeen(Content(0));
    for (int i = 0; i < 100; ++i)
        MMacroFilesSeen::AddSeen(Content(1));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(0), false));

    // 0..50 fill the current set, 51..101 the next; recording 101 again rotates once more.
    for (int n = 2; n <= 101; ++n)
        MMacroFilesSeen::AddSeen(Content(n));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(0), false));
    MMacroFilesSeen::AddSeen(Content(101));
    EXPECT_FALSE(MMacroFilesSeen::ContainsSeen(Content(0), false));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(51), false));
    EXPECT_TRUE(MMacroFilesSeen::ContainsSeen(Content(101), false));
}

class SyncFileTest : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& bytes, mode_t mode)
    {
        const QString path = TestSupport::TestRoot() + QStringLiteral("/") + name;
        EXPECT_TRUE(TestSupport::WriteFile(path, bytes));
        ::chmod(path.toLocal8Bit().constData(), mode);
        return path;
    }
};

TEST_F(SyncFileTest, ReadsOnlyAFileThatOnlyThisUserCanWrite)
{
    struct Case
    {
        const char* name;
        mode_t mode;
        bool readable;
    };
    const Case cases[] = {
        {"private", 0600, true},
        {"shared-read", 0644, true},
        {"group-writable", 0664, false},
        {"world-writable", 0646, false},
    };
    for (const Case& c : cases)
    {
        const QString path = Write(QString::fromLatin1(c.name), QByteArray("bytes of ") + c.name, c.mode);
        const auto bytes = MMacroSharing::ReadSyncFile(path);
        EXPECT_EQ(bytes.ok(), c.readable) << c.name << ": " << bytes.error().toStdString();
        if (bytes)
            EXPECT_EQ(*bytes, QByteArray("bytes of ") + c.name);
        else
            EXPECT_TRUE(bytes.error().contains(QStringLiteral("writable"))) << bytes.error().toStdString();
    }
}

TEST_F(SyncFileTest, RefusesFoldersAndMissingFiles)
{
    const auto missing = MMacroSharing::ReadSyncFile(TestSupport::TestRoot() + QStringLiteral("/missing"));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/a-folder");
    QDir().mkpath(folder);
    ::chmod(folder.toLocal8Bit().constData(), 0700);
    const auto ofFolder = MMacroSharing::ReadSyncFile(folder);
    EXPECT_FALSE(ofFolder);
    EXPECT_TRUE(ofFolder.error().contains(QStringLiteral("regular"))) << ofFolder.error().toStdString();
}

TEST_F(SyncFileTest, ReadsAnEmptyAndALargeFileWhole)
{
    const auto empty = MMacroSharing::ReadSyncFile(Write(QStringLiteral("empty"), QByteArray(), 0600));
    ASSERT_TRUE(empty) << empty.error().toStdString();
    EXPECT_EQ(*empty, QByteArray());
    QByteArray large(300000, 'x');
    large[299999] = 'y';
    const auto whole = MMacroSharing::ReadSyncFile(Write(QStringLiteral("large"), large, 0600));
    ASSERT_TRUE(whole) << whole.error().toStdString();
    EXPECT_EQ(*whole, large);
}

} // namespace
