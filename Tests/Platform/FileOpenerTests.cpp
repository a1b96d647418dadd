// Showing a file in the file manager: through a FileManager1 on the bus when one is there, else
// by opening its folder with the default application for folders, which gio finds in the user's
// own mimeapps.list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "OutsidePrograms.h"
#include "Platform/FileOpener.h"
#include "Platform/Folders.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

namespace
{

// Moves a file's (or folder's) times an hour back, as for a list the user wrote long ago.
void AgeFile(const QString& path)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec past = {now.tv_sec - 3600, 0};
    const timespec times[2] = {past, past};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Moves a file's modification time half a second back, its fraction of a second kept, as for a
// list written just before the engine started.
void MoveBackHalfASecond(const QString& path)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec past = {now.tv_sec, now.tv_nsec - 500'000'000};
    if (past.tv_nsec < 0)
        past = {past.tv_sec - 1, past.tv_nsec + 1'000'000'000};
    if (past.tv_nsec == 0)
        past.tv_nsec = 1;
    const timespec times[2] = {past, past};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

QString OpenedFile()
{
    return QDir::homePath() + QStringLiteral("/opened-with");
}

// A file manager of the test's own: records the items it is asked to show.
class RecordingFileManager : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        calls << message.arguments();
        connection.send(message.createReply());
        return true;
    }
    QList<QVariantList> calls;
};

} // namespace

// The folder handler: records the arguments it was started with.
QV_TEST_CHILD(RecordFolderArguments)
{
    QFile file(OpenedFile());
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(arguments.join(u'\n').toUtf8());
    return 0;
}

TEST(FileOpener, RevealAsksTheFileManagerOnTheBus)
{
    QV_REQUIRE_PRIVATE_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    RecordingFileManager manager;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    const QString path = QDir::homePath() + QStringLiteral("/a report #1.txt");
    TestSupport::WriteFile(path, "text");
    EXPECT_TRUE(Platform::RevealInFileManager(path).ok());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !manager.calls.isEmpty(); }));
    ASSERT_EQ(manager.calls.size(), 1);
    EXPECT_EQ(manager.calls[0].value(0).toStringList(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST(FileOpener, WithoutAFileManagerTheFolderOpensWithItsDefaultApplication)
{
    if (QStandardPaths::findExecutable(OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/setup.sh installs libglib2.0-bin)";
    EXPECT_EQ(Platform::DefaultApplicationID(QStringLiteral("inode/directory")), std::nullopt);
    const QString applications = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    TestSupport::WriteFile(applications + QStringLiteral("/qvtestfolders.desktop"),
                           QStringLiteral("[Desktop Entry]\nType=Application\nName=Folders\nMimeType=inode/directory;\n"
                                          "Exec=%1 --qv-child RecordFolderArguments %U\n")
                               .arg(QCoreApplication::applicationFilePath())
                               .toUtf8());
    TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                           "[Default Applications]\ninode/directory=qvtestfolders.desktop\n");
    EXPECT_EQ(Platform::DefaultApplicationID(QStringLiteral("inode/directory")), QStringLiteral("qvtestfolders"));

    const QString folder = QDir::homePath() + QStringLiteral("/-odd folder");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/item.txt");
    TestSupport::WriteFile(path, "text");
    if (QDBusConnection::sessionBus().isConnected())
    {
        ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.FileManager1")));
    }
    EXPECT_TRUE(Platform::RevealInFileManager(path).ok());
    // gio starts the handler, a process of its own: on a busy machine that alone can take seconds.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return QFile::exists(OpenedFile()); }, 40));
    QFile opened(OpenedFile());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            opened.open(QIODevice::ReadOnly);
            const bool written = opened.size() > 0;
            opened.close();
            return written;
        },
        10));
    opened.open(QIODevice::ReadOnly);
    const QString received = QString::fromUtf8(opened.readAll());
    // The folder, as a URL or a path; its leading "-" is never taken for an option.
    EXPECT_TRUE(received == folder || QUrl(received).toLocalFile() == folder) << received.toStdString();
}

// gio is asked once while nothing it reads changes, and again as soon as a list does: a gio of
// the test's own, first on the PATH, counts the questions and hands them to the real one.
TEST(FileOpener, DefaultApplicationIsAskedAgainOnlyAfterTheListsChange)
{
    const QString gio = QStandardPaths::findExecutable(OutsideProgram("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/setup.sh installs libglib2.0-bin)";
    const QString bin = QDir::homePath() + QStringLiteral("/counting-gio");
    const QString log = bin + QStringLiteral("/questions");
    QDir().mkpath(bin);
    TestSupport::WriteFile(bin + QStringLiteral("/gio"),
                           QStringLiteral("#!/bin/sh\necho asked >> '%1'\nexec '%2' \"$@\"\n").arg(log, gio).toUtf8());
    QFile::setPermissions(bin + QStringLiteral("/gio"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const auto questions = [&]
    {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };

    const QString type = QStringLiteral("application/x-qvtest-kept");
    const QString applications = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    const QString list = Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list");
    QDir().mkpath(Platform::ConfigHomeFolder());
    for (const char* name : {"qvtestkepta", "qvtestkeptb"})
        TestSupport::WriteFile(applications + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".desktop"),
                               "[Desktop Entry]\nType=Application\nName=Kept\nExec=true %U\n");
    TestSupport::WriteFile(list, QStringLiteral("[Default Applications]\n%1=qvtestkepta.desktop\n").arg(type).toUtf8());
    AgeFile(list);
    AgeFile(applications);
    for (const QString& entry : QDir(applications).entryList(QDir::Files))
        AgeFile(applications + QLatin1Char('/') + entry);

    EXPECT_EQ(Platform::DefaultApplicationID(type), QStringLiteral("qvtestkepta"));
    EXPECT_EQ(Platform::DefaultApplicationID(type), QStringLiteral("qvtestkepta"));
    EXPECT_EQ(questions(), 1);

    // Rewritten in place at the same size: only its time tells.
    TestSupport::WriteFile(list, QStringLiteral("[Default Applications]\n%1=qvtestkeptb.desktop\n").arg(type).toUtf8());
    EXPECT_EQ(Platform::DefaultApplicationID(type), QStringLiteral("qvtestkeptb"));
    EXPECT_EQ(questions(), 2);

    // Written half a second before the question, on a file system of fine times: well past a tick
    // of its clock, so the answer is kept.
    MoveBackHalfASecond(list);
    EXPECT_EQ(Platform::DefaultApplicationID(type), QStringLiteral("qvtestkeptb"));
    EXPECT_EQ(Platform::DefaultApplicationID(type), QStringLiteral("qvtestkeptb"));
    EXPECT_EQ(questions(), 3);

    // The entry it names goes: gio no longer offers it.
    QFile::remove(applications + QStringLiteral("/qvtestkeptb.desktop"));
    EXPECT_NE(Platform::DefaultApplicationID(type), QStringLiteral("qvtestkeptb"));

    QFile::remove(applications + QStringLiteral("/qvtestkepta.desktop"));
    QFile::remove(list);
    qputenv("PATH", path);
    QDir(bin).removeRecursively();
}
