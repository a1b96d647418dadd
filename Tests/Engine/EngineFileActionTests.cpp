// The file actions in the engine: a macro file written by an independent tool runs one File
// action per operation on a tree under the home folder, then New Folder, Split Path and the
// attribute actions; the results are checked on disk and the variables read back over the bus.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "Platform/Folders.h"
#include "TestSupport.h"

namespace
{
QString Work(const QString& relative)
{
    return QDir::homePath() + QStringLiteral("/FileWork/") + relative;
}

bool Exists(const QString& relative)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(Work(relative)).constData(), &info) == 0;
}

QString Variable(const QString& name)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}
} // namespace

TEST(EngineFileActions, EachOperationChangesTheDisk)
{
    QV_REQUIRE_PRIVATE_BUS();
    QDir().mkpath(Work(QStringLiteral("folder")));
    QDir().mkpath(Work(QStringLiteral("tree/inner")));
    QDir().mkpath(Work(QStringLiteral("delete-tree/deeper")));
    for (const char* name : {"rename-me.txt", "move-me.txt", "move-rename.txt", "tree/inner/leaf.txt",
                             "duplicate-me.txt", "trash-me.txt", "delete-me.txt", "delete-tree/deeper/x.txt"})
        ASSERT_TRUE(TestSupport::WriteFile(Work(QString::fromLatin1(name)), name));
    ASSERT_EQ(symlink("inner", QFile::encodeName(Work(QStringLiteral("tree/link"))).constData()), 0);

    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/FileMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Files%20Main")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return QVEngineBusService::OtherEngineIsRunning() && Variable(QStringLiteral("Files Done")) == u"yes"; },
        30));

    EXPECT_EQ(Variable(QStringLiteral("Made First")), Work(QStringLiteral("made.txt")));
    EXPECT_EQ(Variable(QStringLiteral("Made Second")), Work(QStringLiteral("made copy 1.txt")));
    const struct
    {
        const char* path;
        bool present;
    } expectations[] = {
        {"made.txt", true},
        {"made copy 1.txt", true},
        {"renamed.txt", true},
        {"rename-me.txt", false},
        {"folder/move-me.txt", true},
        {"move-me.txt", false},
        {"folder/moved.txt", true},
        {"move-rename.txt", false},
        {"tree copied/inner/leaf.txt", true},
        {"tree/inner/leaf.txt", true},
        {"duplicate-me copy 1.txt", true},
        {"duplicate-me.txt", true},
        {"trash-me.txt", false},
        {"delete-me.txt", false},
        {"delete-tree", false},
    };
    for (const auto& e : expectations)
        EXPECT_EQ(Exists(QString::fromLatin1(e.path)), e.present) << e.path;
    QFileInfo link(Work(QStringLiteral("tree copied/link")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), Work(QStringLiteral("tree copied/inner")));
    EXPECT_TRUE(QFile::exists(Platform::DataHomeFolder() + QStringLiteral("/Trash/files/trash-me.txt")));
    EXPECT_TRUE(QFile::exists(Platform::DataHomeFolder() + QStringLiteral("/Trash/info/trash-me.txt.trashinfo")));

    EXPECT_TRUE(QFileInfo(Work(QStringLiteral("new/deeper"))).isDir());
    EXPECT_EQ(Variable(QStringLiteral("Split Parent")), Work(QString()).chopped(1));
    EXPECT_EQ(Variable(QStringLiteral("Split Name")), QStringLiteral("b.tar.gz"));
    EXPECT_EQ(Variable(QStringLiteral("Split Base")), QStringLiteral("b.tar"));
    EXPECT_EQ(Variable(QStringLiteral("Split Extension")), QStringLiteral("gz"));
    EXPECT_EQ(QFileInfo(Work(QStringLiteral("renamed.txt"))).lastModified().toSecsSinceEpoch(), 1600000000);
    EXPECT_EQ(Variable(QStringLiteral("Got Date")), QStringLiteral("1600000000"));

    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}
