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
