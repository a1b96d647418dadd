#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "Platform/Folders.h"
#include "Platform/Workspace.h"
#include "Support/TestSupport.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVStringExtension.h"

using namespace qvr;

namespace
{
QString SInStringFile(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A fresh folder under the test root for one test.
QString Scratch(const char* name)
{
    const QString path = TestSupport::TestRoot() + QLatin1String("/files-") + QLatin1String(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

bool Make(const QString& path, const QByteArray& bytes = "x")
{
    return TestSupport::WriteFile(path, bytes);
}
} // namespace

TEST(StringFiles, KindsAndAttributes)
{
    const QString root = Scratch("kinds");
    const QString file = root + SInStringFile("/note.txt");
    ASSERT_TRUE(Make(file, "12345"));
    QDir().mkpath(root + SInStringFile("/Tool.app/bin"));
    QDir().mkpath(root + SInStringFile("/plain"));
    EXPECT_EQ(fileKind(root + SInStringFile("/missing")), kQVFileKindNone);
    EXPECT_EQ(fileKind(file), kQVFileKindFile);
    EXPECT_EQ(fileKind(root + SInStringFile("/plain")), kQVFileKindFolder);
    EXPECT_EQ(fileKind(root + SInStringFile("/Tool.app")), kQVFileKindPackage);
    EXPECT_EQ(fileKind(SInStringFile("")), kQVFileKindNone);

    EXPECT_EQ(existsPath(file), file);
    EXPECT_EQ(existsPath(SInStringFile("")), std::nullopt);
    EXPECT_EQ(qvr_existsDirectory(file), std::nullopt);
    EXPECT_EQ(qvr_existsDirectory(root), root);
    EXPECT_EQ(qvr_fileSize(file), 5u);
    EXPECT_EQ(qvr_fileSize(root + SInStringFile("/missing")), 0u);

    ASSERT_TRUE(qvr_setFileMode(file, 0644));
    EXPECT_EQ(qvr_fileMode(file), 0644u);
    ASSERT_TRUE(qvr_setFileMode(file, qvr_fileMode(file) | S_IRUSR | S_IXUSR));
    EXPECT_EQ(qvr_fileMode(file), 0744u);
    EXPECT_EQ(qvr_fileMode(root + SInStringFile("/missing")), 0u);

    uint32_t type = 1, creator = 1;
    EXPECT_TRUE(getFileTypeCode(file, &type, &creator));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);
    EXPECT_TRUE(getFileTypeCode(file, nullptr, nullptr));
    EXPECT_FALSE(getFileTypeCode(root + SInStringFile("/missing"), &type, nullptr));
}

TEST(StringFiles, Names)
{
    struct Case
    {
        const char* path;
        const char* display;
        const char* fileDisplay;
    } cases[] = {
        {"/a/b/report.final.txt", "report.final", "report.final.txt"},
        {"/a/b/folder/", "folder", "folder"},
        {"/a/.hidden", ".hidden", ".hidden"},
        {"/", "/", "/"},
        {"", "", "Unknown"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(displayName(SInStringFile(c.path)), SInStringFile(c.display)) << c.path;
        EXPECT_EQ(fileDisplayName(SInStringFile(c.path)), SInStringFile(c.fileDisplay)) << c.path;
    }
    EXPECT_TRUE(qvr_pathIsAbsolute(SInStringFile("/a")));
    EXPECT_FALSE(qvr_pathIsAbsolute(SInStringFile("/")));
    EXPECT_FALSE(qvr_pathIsAbsolute(SInStringFile("a/b")));
    EXPECT_EQ(qvr_nameWithoutAppSuffix(SInStringFile("Tool.xpc.app")), SInStringFile("Tool"));
    EXPECT_EQ(qvr_nameWithoutAppSuffix(SInStringFile("Tool.APP")), SInStringFile("Tool.APP"));
    EXPECT_TRUE(qvr_nameHasAppSuffix(SInStringFile("Helper.xpc")));
    EXPECT_FALSE(qvr_nameHasAppSuffix(SInStringFile("Helper.App")));
    EXPECT_EQ(qvr_saferFileName(SInStringFile("a!b,c;d:e/f\\g\rh\ni")), SInStringFile("a-b-c-d-e-f-g-h-i"));
    EXPECT_EQ(qvr_saferFileName(QString(300, QLatin1Char('x'))), QString(200, QLatin1Char('x')));

    const QString entry = Scratch("names") + SInStringFile("/editor.desktop");
    ASSERT_TRUE(Make(entry, "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
                            "[Desktop Action new]\nName=New Window\n"));
    EXPECT_EQ(bundleName(entry), SInStringFile("Text Editor"));
    EXPECT_EQ(bundleName(SInStringFile("/nowhere/Thing.app")), SInStringFile("Thing"));

    const QString temporary = tempFileWithBasename(SInStringFile("Quavrel"), SInStringFile("plist"));
    EXPECT_TRUE(temporary.startsWith(Platform::TemporaryFolder() + SInStringFile("/Quavrel-")));
    EXPECT_TRUE(temporary.endsWith(SInStringFile(".plist")));
    EXPECT_NE(tempFileWithBasename(SInStringFile("x")), tempFileWithBasename(SInStringFile("x")));
    EXPECT_EQ(urlForPath(SInStringFile("/a b/c")), QUrl(SInStringFile("file:///a%20b/c")));
    EXPECT_LT(pathStandardCompare(SInStringFile("file2"), SInStringFile("file10")), 0);
    EXPECT_LT(pathStandardCompare(SInStringFile("apple"), SInStringFile("Banana")), 0);
}

TEST(StringFiles, DeletingCreatingMoving)
{
    const QString root = Scratch("moving");
    const QString file = root + SInStringFile("/a.txt");
    ASSERT_TRUE(Make(file));
    EXPECT_FALSE(deleteFile(root));
    EXPECT_TRUE(QDir(root).exists());
    EXPECT_TRUE(deleteFile(file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(deleteFile(file));

    EXPECT_TRUE(createFolder(root + SInStringFile("/new")));
    EXPECT_FALSE(createFolder(root + SInStringFile("/new")));
    EXPECT_FALSE(createFolder(root + SInStringFile("/missing/child")));
    EXPECT_FALSE(QDir(root + SInStringFile("/missing")).exists());

    ASSERT_TRUE(Make(file, "original"));
    EXPECT_EQ(moveFileToFolder(file, root + SInStringFile("/new")), root + SInStringFile("/new/a.txt"));
    EXPECT_FALSE(QFile::exists(file));
    // Never over an existing item.
    ASSERT_TRUE(Make(file, "second"));
    EXPECT_EQ(moveFileToFolder(file, root + SInStringFile("/new")), std::nullopt);
    EXPECT_EQ(TestSupport::ReadFile(root + SInStringFile("/new/a.txt")), QByteArray("original"));
    EXPECT_EQ(renameFile(file, SInStringFile("b.txt")), root + SInStringFile("/b.txt"));
    ASSERT_TRUE(Make(file, "third"));
    EXPECT_EQ(renameFile(file, SInStringFile("b.txt")), std::nullopt);
    EXPECT_EQ(TestSupport::ReadFile(root + SInStringFile("/b.txt")), QByteArray("second"));
    // A new name cannot leave the folder.
    for (const char* name : {"../escaped.txt", "sub/x.txt", "..", ".", ""})
        EXPECT_EQ(renameFile(file, SInStringFile(name)), std::nullopt) << name;
    EXPECT_TRUE(QFile::exists(file));

    qvr_unlinkFile(file);
    EXPECT_FALSE(QFile::exists(file));
    qvr_unlinkFile(SInStringFile(""));
}

TEST(StringFiles, TrashUsesTheFreedesktopLayout)
{
    const QString root = Scratch("trash");
    const QString file = root + SInStringFile("/My File%.txt");
    ASSERT_TRUE(Make(file, "one"));
    const std::optional<QString> trashed = trashFile(file);
    const QString trash = Platform::DataHomeFolder() + SInStringFile("/Trash");
    ASSERT_EQ(trashed, trash + SInStringFile("/files/My File%.txt"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(TestSupport::ReadFile(*trashed), QByteArray("one"));
    const QString info = QString::fromUtf8(TestSupport::ReadFile(trash + SInStringFile("/info/My File%.txt.trashinfo")));
    EXPECT_TRUE(info.startsWith(SInStringFile("[Trash Info]\nPath=")));
    EXPECT_TRUE(info.contains(SInStringFile("Path=") + QString::fromUtf8(QUrl::toPercentEncoding(file, "/")) + SInStringFile("\n")));
    EXPECT_TRUE(info.contains(SInStringFile("%20")));
    EXPECT_TRUE(info.contains(SInStringFile("\nDeletionDate=")));

    // A second item of the same name gets a name of its own; nothing is replaced.
    ASSERT_TRUE(Make(file, "two"));
    EXPECT_EQ(trashFile(file), trash + SInStringFile("/files/My File%.2.txt"));
    EXPECT_EQ(TestSupport::ReadFile(*trashed), QByteArray("one"));

    QDir().mkpath(root + SInStringFile("/folder/inner"));
    EXPECT_EQ(trashFile(root + SInStringFile("/folder")), trash + SInStringFile("/files/folder"));
    EXPECT_EQ(trashFile(root + SInStringFile("/missing")), std::nullopt);
    EXPECT_EQ(trashFile(trash), std::nullopt);
}

TEST(StringFiles, ReadingTextFiles)
{
    const QString root = Scratch("reading");
    ASSERT_TRUE(Make(root + SInStringFile("/utf8.txt"), "\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(Make(root + SInStringFile("/latin1.txt"), "\xE9t\xE9"));
    ASSERT_TRUE(Make(root + SInStringFile("/empty.txt"), ""));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + SInStringFile("/utf8.txt")), SInStringFile("été"));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + SInStringFile("/latin1.txt")), SInStringFile("été"));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + SInStringFile("/empty.txt")), SInStringFile(""));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + SInStringFile("/missing.txt")), std::nullopt);
    EXPECT_EQ(qvr_stringWithContentsOfFile(root), std::nullopt);
}
