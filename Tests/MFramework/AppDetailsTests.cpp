#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "LogTestSupport.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/QVAppDetails.h"
#include "Platform/Workspace.h"
#include "TestSupport.h"

namespace
{

TEST(AppDetails, SixteenLittleEndianBytes)
{
    // 1.5 is 0x3FF8000000000000.
    const QVAppDetails::OpaqueAppDetails details{1.5, 0x0102030405060708};
    const QByteArray expected = QByteArray::fromHex("000000000000f83f0807060504030201");
    EXPECT_EQ(QVAppDetails::Encode(details), expected);
    EXPECT_EQ(QVAppDetails::Decode(expected), details);
    EXPECT_FALSE(QVAppDetails::Decode(expected.left(15)));
    EXPECT_FALSE(QVAppDetails::Decode(expected + '\0'));
    // An unreadable program file gives zeros, which are exported all the same.
    EXPECT_EQ(QVAppDetails::ReadProgram(QStringLiteral("/nonexistent/quavrel-engine")),
              QVAppDetails::OpaqueAppDetails{});
}

TEST(AppDetails, StartCleansTheFolderAndExportWritesOwnFile)
{
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("display AppDetails")}});
    const QString folder = QVAppDetails::FolderPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString own = QString::number(QCoreApplication::applicationPid());
    // Above any pid_max Linux allows (2^22), so no process has it.
    for (const char* name : {"0", "1", "notes", "999999999", "99999999999999999999999"})
        ASSERT_TRUE(
            TestSupport::WriteFile(QDir(folder).filePath(QString::fromLatin1(name)), QByteArray(16, 'x')));
    ASSERT_TRUE(TestSupport::WriteFile(QDir(folder).filePath(own), QByteArray(16, 'y')));

    QVAppDetails::Start();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{own});
    const QDir trash(Platform::TrashFolder() + QStringLiteral("/files"));
    for (const char* name : {"0", "1", "notes"})
        EXPECT_TRUE(trash.exists(QString::fromLatin1(name))) << name;
    const QStringList lines = ScopedLogPreferences::Lines();
    for (const QString& line :
         {QStringLiteral("Unknown file %1/notes, trashing").arg(folder),
          QStringLiteral("Unknown file %1/0, trashing").arg(folder),
          QStringLiteral("Delete old file %1/999999999").arg(folder),
          QStringLiteral("Old engine details remains a running process %1/%2").arg(folder, own)})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();

    const QVAppDetails::OpaqueAppDetails details{812345678.25, 4242};
    ASSERT_TRUE(QVAppDetails::Export(details));
    EXPECT_EQ(QVAppDetails::ReadExported(QCoreApplication::applicationPid()), details);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(QVAppDetails::ExportPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A file of the wrong length is no record.
    ASSERT_TRUE(
        TestSupport::WriteFile(QDir(folder).filePath(QStringLiteral("4000000")), QByteArray(15, 'x')));
    EXPECT_FALSE(QVAppDetails::ReadExported(4000000));
    QVAppDetails::Stop();
    EXPECT_FALSE(QFile::exists(QVAppDetails::ExportPath()));
}

TEST(ApplicationURLs, FindsTheEditorBesideTheEngine)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString engine = folder + QStringLiteral("/quavrel-engine");
    const QString editor = folder + QStringLiteral("/quavrel-editor");
    ASSERT_TRUE(TestSupport::WriteFile(engine, "#!/bin/sh\n"));
    // Not there, then not a program, then a program.
    EXPECT_EQ(ApplicationURLs::EditorBundlePathForEngine(engine), QString());
    ASSERT_TRUE(TestSupport::WriteFile(editor, "#!/bin/sh\n"));
    EXPECT_EQ(ApplicationURLs::EditorBundlePathForEngine(engine), QString());
    ASSERT_TRUE(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(ApplicationURLs::EditorBundlePathForEngine(engine), editor);
    // An engine under another name belongs to no editor.
    EXPECT_EQ(ApplicationURLs::EditorBundlePathForEngine(folder + QStringLiteral("/engine")), QString());
}

} // namespace
