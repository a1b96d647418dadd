// The one atomic file writer: the pieces land in order and whole, with the mode asked for, through
// writes cut short by signals; placing never replaces; and a writer killed at any moment leaves the
// old file or the new one whole.
#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "TestSupport.h"
#include "Utility/Files/AtomicFileWriter.h"

namespace
{
QString Folder(const QString& name)
{
    const QString folder = TestSupport::TestRoot() + "/" + name;
    QDir().mkpath(folder);
    return folder;
}

mode_t ModeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// `count` pieces of `size` bytes, each starting with its own number, so that a piece lost, doubled
// or out of order shows.
QList<QByteArray> Pieces(int count, int size, char fill)
{
    QList<QByteArray> pieces;
    for (int i = 0; i < count; ++i)
    {
        QByteArray piece = QByteArray::number(i).leftJustified(size, fill, true);
        pieces.append(piece);
    }
    return pieces;
}

QByteArray Joined(const QList<QByteArray>& pieces)
{
    QByteArray all;
    for (const QByteArray& piece : pieces)
        all += piece;
    return all;
}

void Ignore(int) {}
} // namespace

// Whatever the pieces (none, empty ones among them, more than one system call takes, a large
// file), the file holds them in order, has exactly the mode asked for (the umask aside) and
// replaces what was there; nothing is left beside it.
TEST(AtomicFileWriter, WritesThePiecesInOrderWithTheModeAskedFor)
{
    const QString folder = Folder("pieces");
    const QString path = folder + "/file.plist";
    ASSERT_TRUE(TestSupport::WriteFile(path, "old contents"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const struct
    {
        const char* name;
        QList<QByteArray> pieces;
        mode_t mode;
    } cases[] = {
        {"none", {}, 0600},
        {"empty pieces among others", {"", "a", "", "", "bc", ""}, 0640},
        {"more pieces than one call takes", Pieces(2500, 7, '.'), 0600},
        {"large", Pieces(40, 1 << 20, 'x'), 0666},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QVResult<void> written = AtomicFileWriter::Write(path, c.pieces, c.mode);
        ASSERT_TRUE(written) << written.error().toStdString();
        EXPECT_EQ(TestSupport::ReadFile(path), Joined(c.pieces));
        EXPECT_EQ(ModeOf(path), c.mode);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"file.plist"});
    }

    // A folder that is not there: the system's reason, and nothing made.
    const QVResult<void> nowhere =
        AtomicFileWriter::Write(folder + "/missing/file.plist", QByteArray("x"), 0600);
    ASSERT_FALSE(nowhere);
    EXPECT_FALSE(nowhere.error().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/missing"));
}

// Placing keeps to a free path: a file there is left as it was, and the finished file, unplaced,
// goes when it is dropped. Replacing takes the path in one step.
TEST(AtomicFileWriter, PlacingNeverReplacesAndAnUnplacedFileGoes)
{
    const QString folder = Folder("place");
    const QString path = folder + "/document.txt";
    ASSERT_TRUE(TestSupport::WriteFile(path, "theirs"));
    {
        const QByteArray mine("mine");
        QVResult<PendingFile> pending = AtomicFileWriter::WriteBeside(path, {&mine, 1}, 0644);
        ASSERT_TRUE(pending);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
        EXPECT_FALSE(pending->Place(path));
        EXPECT_EQ(TestSupport::ReadFile(path), "theirs");
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"document.txt"});

    const QByteArray mine("mine");
    QVResult<PendingFile> pending = AtomicFileWriter::WriteBeside(path, {&mine, 1}, 0644);
    ASSERT_TRUE(pending);
    ASSERT_TRUE(pending->Replace(path));
    EXPECT_EQ(TestSupport::ReadFile(path), "mine");
    QVResult<PendingFile> again = AtomicFileWriter::WriteBeside(folder + "/new.txt", {&mine, 1}, 0644);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->Place(folder + "/new.txt"));
    EXPECT_EQ(TestSupport::ReadFile(folder + "/new.txt"), "mine");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"document.txt", "new.txt"}));
}

// Into a pipe that a slow reader empties, with a signal (no restarting) after every read: the
// writes come back short or interrupted, and every byte still arrives once, in order.
TEST(AtomicFileWriter, WritesCutShortBySignalsGoOnWhereTheyStopped)
{
    struct sigaction action
    {
    };
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    struct sigaction previous
    {
    };
    ASSERT_EQ(::sigaction(SIGUSR2, &action, &previous), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QList<QByteArray> pieces = Pieces(300, 3001, '-');
    const QByteArray expected = Joined(pieces);

    std::atomic<bool> done = false;
    bool ok = false;
    std::thread writer(
        [&]
        {
            ok = AtomicFileWriter::WriteAll(fds[1], pieces);
            ::close(fds[1]);
            done = true;
        });
    const pthread_t writerThread = writer.native_handle();
    QByteArray received;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, n);
        if (!done)
            ::pthread_kill(writerThread, SIGUSR2);
    }
    writer.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR2, &previous, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

// Writes the file named by the first argument again and again, by turns with the two contents of
// the kill test, until it is killed.
QV_TEST_CHILD(AtomicFileWriterLoop)
{
    const QString path = arguments.value(0);
    const QList<QByteArray> contents[] = {Pieces(3000, 8192, 'a'), Pieces(2000, 12288, 'b')};
    for (int n = 0;; ++n)
        if (!AtomicFileWriter::Write(path, contents[n % 2], 0600))
            return 1;
}

// A writer killed while it writes, again and again at other points: the path always holds one of
// the two contents whole.
TEST(AtomicFileWriter, AWriterKilledMidWriteLeavesTheOldFileOrTheNewWhole)
{
    const QString folder = Folder("killed");
    const QString path = folder + "/Clipboards.qvchunked";
    const QByteArray first = Joined(Pieces(3000, 8192, 'a'));
    const QByteArray second = Joined(Pieces(2000, 12288, 'b'));
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        // What a killed writer left beside the path is its own, never the file itself.
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (entry.fileName() != "Clipboards.qvchunked")
                QFile::remove(entry.absoluteFilePath());
        auto child = TestSupport::StartChild("AtomicFileWriterLoop", {path});
        ASSERT_TRUE(child->waitForStarted());
        // Killed once a temporary file beside the path holds part of its contents: mid-write. (A
        // file at the path that is neither content whole is a writer caught writing in place.)
        const qint64 partialBelow = std::min(first.size(), second.size());
        auto midWrite = [&]
        {
            const QFileInfo atPath(path);
            if (atPath.exists() && atPath.size() != first.size() && atPath.size() != second.size())
                return true;
            if (round > 0 && !atPath.exists())
                return false;
            for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                if (entry.fileName().startsWith(".Clipboards.qvchunked.") && entry.size() > 0 &&
                    entry.size() < partialBelow)
                    return true;
            return false;
        };
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(midWrite, 30)) << "the writer was never seen mid-write";
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished());
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
        if (round == 0 && !QFileInfo::exists(path))
            continue; // killed during its very first write: there is no old file yet
        const QByteArray found = TestSupport::ReadFile(path);
        EXPECT_TRUE(found == first || found == second) << "a file of " << found.size() << " bytes";
        EXPECT_EQ(ModeOf(path), mode_t(0600));
    }
}
