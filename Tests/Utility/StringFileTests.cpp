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
#include "TestSupport.h"

using namespace qvr;

namespace
{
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
    const QString file = root + S("/note.txt");
    ASSERT_TRUE(Make(file, "12345"));
    QDir().mkpath(root + S("/Tool.app/bin"));
    QDir().mkpath(root + S("/plain"));
    EXPECT_EQ(fileKind(root + S("/missing")), kQVFileKindNone);
    EXPECT_EQ(fileKind(file), kQVFileKindFile);
    EXPECT_EQ(fileKind(root + S("/plain")), kQVFileKindFolder);
    EXPECT_EQ(fileKind(root + S("/Tool.app")), kQVFileKindPackage);
    EXPECT_EQ(fileKind(S("")), kQVFileKindNone);

    EXPECT_EQ(existsPath(file), file);
    EXPECT_EQ(existsPath(S("")), std::nullopt);
    EXPECT_EQ(qvr_existsDirectory(file), std::nullopt);
    EXPECT_EQ(qvr_existsDirectory(root), root);
    EXPECT_EQ(qvr_fileSize(file), 5u);
    EXPECT_EQ(qvr_fileSize(root + S("/missing")), 0u);

    ASSERT_TRUE(qvr_setFileMode(file, 0644));
    EXPECT_EQ(qvr_fileMode(file), 0644u);
    ASSERT_TRUE(qvr_setFileMode(file, qvr_fileMode(file) | S_IRUSR | S_IXUSR));
    EXPECT_EQ(qvr_fileMode(file), 0744u);
    EXPECT_EQ(qvr_fileMode(root + S("/missing")), 0u);

    uint32_t type = 1, creator = 1;
    EXPECT_TRUE(getFileTypeCode(file, &type, &creator));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);
    EXPECT_TRUE(getFileTypeCode(file, nullptr, nullptr));
    EXPECT_FALSE(getFileTypeCode(root + S("/missing"), &type, nullptr));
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
        EXPECT_EQ(displayName(S(c.path)), S(c.display)) << c.path;
        EXPECT_EQ(fileDisplayName(S(c.path)), S(c.fileDisplay)) << c.path;
    }
    EXPECT_TRUE(qvr_pathIsAbsolute(S("/a")));
    EXPECT_FALSE(qvr_pathIsAbsolute(S("/")));
    EXPECT_FALSE(qvr_pathIsAbsolute(S("a/b")));
    EXPECT_EQ(qvr_nameWithoutAppSuffix(S("Tool.xpc.app")), S("Tool"));
    EXPECT_EQ(qvr_nameWithoutAppSuffix(S("Tool.APP")), S("Tool.APP"));
    EXPECT_TRUE(qvr_nameHasAppSuffix(S("Helper.xpc")));
    EXPECT_FALSE(qvr_nameHasAppSuffix(S("Helper.App")));
    EXPECT_EQ(qvr_saferFileName(S("a!b,c;d:e/f\\g\rh\ni")), S("a-b-c-d-e-f-g-h-i"));
    EXPECT_EQ(qvr_saferFileName(QString(300, QLatin1Char('x'))), QString(200, QLatin1Char('x')));

    const QString entry = Scratch("names") + S("/editor.desktop");
    ASSERT_TRUE(Make(entry, "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
                            "[Desktop Action new]\nName=New Window\n"));
    EXPECT_EQ(bundleName(entry), S("Text Editor"));
    EXPECT_EQ(bundleName(S("/nowhere/Thing.app")), S("Thing"));

    const QString temporary = tempFileWithBasename(S("Quavrel"), S("plist"));
    EXPECT_TRUE(temporary.startsWith(Platform::TemporaryFolder() + S("/Quavrel-")));
    EXPECT_TRUE(temporary.endsWith(S(".plist")));
    EXPECT_NE(tempFileWithBasename(S("x")), tempFileWithBasename(S("x")));
    EXPECT_EQ(urlForPath(S("/a b/c")), QUrl(S("file:///a%20b/c")));
    EXPECT_LT(pathStandardCompare(S("file2"), S("file10")), 0);
    EXPECT_LT(pathStandardCompare(S("apple"), S("Banana")), 0);
}

TEST(StringFiles, DeletingCreatingMoving)
{
    const QString root = Scratch("moving");
    const QString file = root + S("/a.txt");
    ASSERT_TRUE(Make(file));
    EXPECT_FALSE(deleteFile(root));
    EXPECT_TRUE(QDir(root).exists());
    EXPECT_TRUE(deleteFile(file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(deleteFile(file));

    EXPECT_TRUE(createFolder(root + S("/new")));
    EXPECT_FALSE(createFolder(root + S("/new")));
    EXPECT_FALSE(createFolder(root + S("/missing/child")));
    EXPECT_FALSE(QDir(root + S("/missing")).exists());

    ASSERT_TRUE(Make(file, "original"));
    EXPECT_EQ(moveFileToFolder(file, root + S("/new")), root + S("/new/a.txt"));
    EXPECT_FALSE(QFile::exists(file));
    // Never over an existing item.
    ASSERT_TRUE(Make(file, "second"));
    EXPECT_EQ(moveFileToFolder(file, root + S("/new")), std::nullopt);
    EXPECT_EQ(TestSupport::ReadFile(root + S("/new/a.txt")), QByteArray("original"));
    EXPECT_EQ(renameFile(file, S("b.txt")), root + S("/b.txt"));
    ASSERT_TRUE(Make(file, "third"));
    EXPECT_EQ(renameFile(file, S("b.txt")), std::nullopt);
    EXPECT_EQ(TestSupport::ReadFile(root + S("/b.txt")), QByteArray("second"));
    // A new name cannot leave the folder.
    for (const char* name : {"../escaped.txt", "sub/x.txt", "..", ".", ""})
        EXPECT_EQ(renameFile(file, S(name)), std::nullopt) << name;
    EXPECT_TRUE(QFile::exists(file));

    qvr_unlinkFile(file);
    EXPECT_FALSE(QFile::exists(file));
    qvr_unlinkFile(S(""));
}

TEST(StringFiles, TrashUsesTheFreedesktopLayout)
{
    const QString root = Scratch("trash");
    const QString file = root + S("/My File%.txt");
    ASSERT_TRUE(Make(file, "one"));
    const std::optional<QString> trashed = trashFile(file);
    const QString trash = Platform::DataHomeFolder() + S("/Trash");
    ASSERT_EQ(trashed, trash + S("/files/My File%.txt"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(TestSupport::ReadFile(*trashed), QByteArray("one"));
    const QString info = QString::fromUtf8(TestSupport::ReadFile(trash + S("/info/My File%.txt.trashinfo")));
    EXPECT_TRUE(info.startsWith(S("[Trash Info]\nPath=")));
    EXPECT_TRUE(info.contains(S("Path=") + QString::fromUtf8(QUrl::toPercentEncoding(file, "/")) + S("\n")));
    EXPECT_TRUE(info.contains(S("%20")));
    EXPECT_TRUE(info.contains(S("\nDeletionDate=")));

    // A second item of the same name gets a name of its own; nothing is replaced.
    ASSERT_TRUE(Make(file, "two"));
    EXPECT_EQ(trashFile(file), trash + S("/files/My File%.2.txt"));
    EXPECT_EQ(TestSupport::ReadFile(*trashed), QByteArray("one"));

    QDir().mkpath(root + S("/folder/inner"));
    EXPECT_EQ(trashFile(root + S("/folder")), trash + S("/files/folder"));
    EXPECT_EQ(trashFile(root + S("/missing")), std::nullopt);
    EXPECT_EQ(trashFile(trash), std::nullopt);
}

TEST(StringFiles, ReadingTextFiles)
{
    const QString root = Scratch("reading");
    ASSERT_TRUE(Make(root + S("/utf8.txt"), "\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(Make(root + S("/latin1.txt"), "\xE9t\xE9"));
    ASSERT_TRUE(Make(root + S("/empty.txt"), ""));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + S("/utf8.txt")), S("été"));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + S("/latin1.txt")), S("été"));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + S("/empty.txt")), S(""));
    EXPECT_EQ(qvr_stringWithContentsOfFile(root + S("/missing.txt")), std::nullopt);
    EXPECT_EQ(qvr_stringWithContentsOfFile(root), std::nullopt);
}
