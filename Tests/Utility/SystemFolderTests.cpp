#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "Platform/Folders.h"
#include "TestSupport.h"
#include "Utility/Files/QVSystemFolderExtension.h"

TEST(SystemFolders, Codes)
{
    const QString data = Platform::DataHomeFolder();
    const QString lastDataDir = Platform::DataFolders().constLast();
    struct Case
    {
        int code;
        QString expected;
    } cases[] = {
        {0, Platform::TemporaryFolder()},
        {1, lastDataDir + QStringLiteral("/applications")},
        {2, Platform::DataFolders().constFirst() + QStringLiteral("/applications")},
        {3, data + QStringLiteral("/applications")},
        {4, lastDataDir + QStringLiteral("/applications/Utilities")},
        {5, Platform::DataFolders().constFirst() + QStringLiteral("/applications/Utilities")},
        {6, data + QStringLiteral("/applications/Utilities")},
        {7, Platform::StateHomeFolder()},
        {8, Platform::ConfigHomeFolder()},
        {9, data},
        {10, Platform::CacheHomeFolder()},
        {11, data},
        {12, QString()},
        {-1, QString()},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(qvr::pathForSystemFolder(c.code), c.expected) << c.code;
        EXPECT_EQ(qvr::pathForSystemFolder(c.code).isNull(), c.expected.isNull()) << c.code;
    }
}

TEST(SystemFolders, SubfolderCreationNeedsItsParent)
{
    const QString made = qvr::pathForSystemFolder(kQVUserCachesFolder, QStringLiteral("Quavrel"), true);
    EXPECT_EQ(made, Platform::CacheHomeFolder() + QStringLiteral("/Quavrel"));
    EXPECT_TRUE(QFileInfo(made).isDir());

    const QString deep = qvr::pathForSystemFolder(kQVUserCachesFolder, QStringLiteral("Missing/Child"), true);
    EXPECT_EQ(deep, Platform::CacheHomeFolder() + QStringLiteral("/Missing/Child"));
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_TRUE(qvr::pathForSystemFolder(99, QStringLiteral("x"), true).isNull());
}

TEST(AppendToFile, Cases)
{
    const QString root = TestSupport::TestRoot();
    const QString file = root + QStringLiteral("/append.txt");
    EXPECT_TRUE(qvr::appendToFile(QStringLiteral("one"), file, kQVUTF8StringEncoding));
    EXPECT_TRUE(qvr::appendToFile(QStringLiteral("two"), file, kQVUTF8StringEncoding));
    EXPECT_EQ(TestSupport::ReadFile(file), QByteArray("onetwo"));

    // A text that the encoding cannot hold adds nothing and still succeeds.
    EXPECT_TRUE(qvr::appendToFile(QStringLiteral("é"), file, kQVASCIIStringEncoding));
    EXPECT_EQ(TestSupport::ReadFile(file), QByteArray("onetwo"));
    EXPECT_TRUE(qvr::appendToFile(QStringLiteral("é"), file, kQVISOLatin1StringEncoding));
    EXPECT_EQ(TestSupport::ReadFile(file), QByteArray("onetwo\xe9"));

    const QString noParent = root + QStringLiteral("/no/such/folder.txt");
    EXPECT_FALSE(qvr::appendToFile(QStringLiteral("x"), noParent, kQVUTF8StringEncoding));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/no")));

    EXPECT_FALSE(qvr::appendToFile(QStringLiteral("x"), root, kQVUTF8StringEncoding));
}
