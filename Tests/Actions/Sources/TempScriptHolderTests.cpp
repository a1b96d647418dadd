// Clearing the temporary folders that killed processes left: only folders of ours whose maker is
// gone for certain, and only what is inside them, never what a link points to.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "Actions/Sources/TempScriptHolder.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

TEST(TempScriptHolder, OnlyFoldersOfProcessesThatAreGoneAreRemoved)
{
    // A process id that was in use a moment ago and is free now.
    QProcess ended;
    ended.start(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());

    const QDir temporary(QDir::tempPath());
    const auto folder = [&](qint64 pid, const char* suffix)
    { return QStringLiteral("Quavrel-%1-%2").arg(pid).arg(QString::fromLatin1(suffix)); };
    const auto make = [&](const QString& name)
    {
        EXPECT_TRUE(temporary.mkpath(name));
        EXPECT_TRUE(TestSupport::WriteFile(temporary.filePath(name + QStringLiteral("/Quavrel-Script-1")), "echo\n"));
    };
    const QString abandoned = folder(gone, "aB3dE9");
    const QString parents = folder(::getppid(), "bbbbbb");
    const QString own = folder(::getpid(), "cccccc");
    const QString unnumbered = QStringLiteral("Quavrel-dddddd");
    const QString foreign = QStringLiteral("Other-%1-eeeeee").arg(gone);
    // Near misses of a folder's name: an eleven-digit number, five or seven letters, a letter
    // that is not a letter or digit.
    const QStringList nearMisses{QStringLiteral("Quavrel-12345678901-gggggg"), folder(gone, "hhhhh"),
                                 folder(gone, "iiiiiii"), folder(gone, "jjj_jj"), folder(gone, "kkkkkk-")};
    for (const QString& name : QStringList{abandoned, parents, own, unnumbered, foreign} + nearMisses)
        make(name);
    // A link with a folder's name, to a folder that is not ours to empty.
    const QString victim = temporary.filePath(QStringLiteral("victim"));
    make(QStringLiteral("victim"));
    const QString link = folder(gone, "ffffff");
    ASSERT_TRUE(QFile::link(victim, temporary.filePath(link)));

    EXPECT_EQ(TempScriptHolder::RemoveAbandonedFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath(abandoned)));
    for (const QString& kept : QStringList{parents, own, unnumbered, foreign} + nearMisses)
        EXPECT_TRUE(QFileInfo::exists(temporary.filePath(kept + QStringLiteral("/Quavrel-Script-1"))))
            << kept.toStdString();
    EXPECT_TRUE(QFileInfo(temporary.filePath(link)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(victim + QStringLiteral("/Quavrel-Script-1")));
}

TEST(TempScriptHolder, FilesShareOnePrivateFolderThatOutlivesThem)
{
    auto first = TempScriptHolder::WithScript(QStringLiteral("echo one\n"));
    auto second = TempScriptHolder::WithContents(QByteArray("two"), QStringLiteral("Data"), QStringLiteral("txt"));
    ASSERT_TRUE(first->Path() && second->Path());
    const QFileInfo firstFile(*first->Path());
    const QFileInfo secondFile(*second->Path());
    EXPECT_NE(firstFile.absoluteFilePath(), secondFile.absoluteFilePath());
    const QString folder = firstFile.absolutePath();
    EXPECT_EQ(secondFile.absolutePath(), folder);
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("Quavrel-%1-").arg(::getpid())));
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(QFile::permissions(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_TRUE(firstFile.isExecutable());
    EXPECT_FALSE(secondFile.isExecutable());
    EXPECT_TRUE(secondFile.fileName().endsWith(QStringLiteral(".txt")));

    // Each file goes with its holder; the folder stays for the next, and goes at quitting once empty.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(firstFile.absoluteFilePath()));
    EXPECT_TRUE(QFileInfo(*second->Path()).exists());
    TempScriptHolder::RemoveProcessFolder();
    EXPECT_TRUE(QFileInfo(*second->Path()).exists()) << "a file still in use keeps the folder";
    second.reset();
    const auto third = TempScriptHolder::WithScript(QStringLiteral("echo three\n"));
    ASSERT_TRUE(third->Path());
    const QString thirdFolder = QFileInfo(*third->Path()).absolutePath();
    EXPECT_NE(thirdFolder, folder) << "a folder given up is not written to again";
    const auto fourth = TempScriptHolder::WithScript(QStringLiteral("echo four\n"));
    EXPECT_EQ(QFileInfo(*fourth->Path()).absolutePath(), thirdFolder);
}

TEST(TempScriptHolder, AFolderRemovedFromUnderTheProcessIsReplacedNotReused)
{
    auto before = TempScriptHolder::WithScript(QStringLiteral("echo before\n"));
    ASSERT_TRUE(before->Path());
    const QString folder = QFileInfo(*before->Path()).absolutePath();
    before.reset();
    // A cleaner of old temporary files takes the folder, and something else puts one at its path.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(folder));

    const auto after = TempScriptHolder::WithScript(QStringLiteral("echo after\n"));
    ASSERT_TRUE(after->Path());
    EXPECT_NE(QFileInfo(*after->Path()).absolutePath(), folder);
    EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing is written into a folder this process did not make";
    QFile file(*after->Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("echo after\n"));
}
