#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Utility/Files/DirectoryFileMonitor.h"
#include "Utility/Files/DirectoryMonitor.h"
#include "Utility/Files/DirectoryMonitorObject.h"
#include "Utility/Files/InotifyReader.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::RunMainLoopUntil;
using TestSupport::ScopedTestClock;

namespace
{

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Steps the virtual clock by a tenth of a second until `done` holds; returns the clock's event
// time then, or -1 after `limit` seconds.
double AdvanceUntil(ScopedTestClock& clock, const std::function<bool()>& done, double limit = 30)
{
    const double start = clock->EventTime();
    while (!done())
    {
        if (clock->EventTime() - start > limit)
            return -1;
        clock.Advance(0.1);
        TestSupport::RunPendingEvents();
    }
    return clock->EventTime();
}

// ---- The watcher thread

TEST(InotifyReaderTest, StopWakesTheThreadThroughItsEventfd)
{
    // Without a poll time-out only the eventfd can end the wait: a Stop that did not wake the
    // thread would report that it did not end.
    std::unique_ptr<InotifyReader> reader = InotifyReader::Create(-1);
    ASSERT_TRUE(reader);
    std::atomic<bool> started{false};
    reader->Start([&] { started = true; }, [](const std::vector<InotifyEvent>&, bool) {});
    ASSERT_TRUE(RunMainLoopUntil([&] { return started.load(); }));
    EXPECT_TRUE(reader->IsRunning());
    EXPECT_TRUE(reader->Stop(10));
    EXPECT_FALSE(reader->IsRunning());
    // Started again after a stop, and stopped again.
    started = false;
    reader->Start([&] { started = true; }, [](const std::vector<InotifyEvent>&, bool) {});
    ASSERT_TRUE(RunMainLoopUntil([&] { return started.load(); }));
    EXPECT_TRUE(reader->Stop(10));
}

// ---- File settling, on the virtual clock

class FileMonitorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        mMonitor = DirectoryFileMonitor::Create([this](const QString& folder, const QString& name)
                                                { settled.append(folder + "/" + name); });
        ASSERT_TRUE(mMonitor);
    }
    void TearDown() override { mMonitor->Kill(); }
    QString Path(const QString& name) const { return mFolder.path() + "/" + name; }
    // The time at which `name` settled, from now; -1 when it never did.
    double SettleTime(const QString& name)
    {
        const double start = mClock->EventTime();
        const double at = AdvanceUntil(mClock, [&] { return settled.contains(Path(name)); });
        return at < 0 ? -1 : at - start;
    }

    ScopedTestClock mClock;
    QTemporaryDir mFolder;
    std::shared_ptr<DirectoryFileMonitor> mMonitor;
    QStringList settled;
};

TEST_F(FileMonitorTest, AFileSettlesAfterTwoQuietSecondsOrFiveWhenItStartedEmpty)
{
    ASSERT_TRUE(Write(Path("full.txt"), "content"));
    ASSERT_TRUE(Write(Path("empty.txt"), ""));
    mMonitor->addPath(mFolder.path(), "full.txt");
    mMonitor->addPath(mFolder.path(), "empty.txt");
    EXPECT_TRUE(mMonitor->IsThreadRunning());
    EXPECT_EQ(mMonitor->WatchingCount(), 2);

    const double full = SettleTime("full.txt");
    EXPECT_GT(full, 2.0);
    EXPECT_LE(full, 2.0 + DirectoryFileMonitor::kFastInterval);
    EXPECT_FALSE(settled.contains(Path("empty.txt")));
    const double empty = full + SettleTime("empty.txt");
    EXPECT_GT(empty, 5.0);
    EXPECT_LE(empty, 5.0 + DirectoryFileMonitor::kSlowInterval);
    EXPECT_EQ(settled.size(), 2);
    EXPECT_TRUE(mMonitor->isEmpty());
    EXPECT_FALSE(mMonitor->IsTimerRunning());
}

TEST_F(FileMonitorTest, AWriteWhileWatchedRestartsTheQuietTimeAtFiveSeconds)
{
    ASSERT_TRUE(Write(Path("growing.txt"), "first"));
    mMonitor->addPath(mFolder.path(), "growing.txt");
    mClock.Advance(1.5);
    ASSERT_TRUE(Write(Path("growing.txt"), " more"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return mMonitor->EventsHandledForTesting() > 0; }));
    // The change was seen at 1.5 s: quiet until 6.5 s at least.
    const double at = 1.5 + SettleTime("growing.txt");
    EXPECT_GT(at, 6.5);
    EXPECT_LE(at, 6.5 + DirectoryFileMonitor::kSlowInterval);
    EXPECT_EQ(settled, QStringList{Path("growing.txt")});
}

TEST_F(FileMonitorTest, AtMostAHundredFilesAreWatchedAndTheRestStartOldestFirst)
{
    const int count = DirectoryFileMonitor::kMaxWatched + 1;
    for (int i = 0; i < count; ++i)
    {
        const QString name = QString::number(i) + ".txt";
        ASSERT_TRUE(Write(Path(name), "x"));
        mMonitor->addPath(mFolder.path(), name);
    }
    EXPECT_EQ(mMonitor->WatchingCount(), DirectoryFileMonitor::kMaxWatched);
    const QString last = Path(QString::number(count - 1) + ".txt");
    EXPECT_FALSE(mMonitor->IsWatching(last));
    // The first hundred settle at one tick, which also starts the last one.
    ASSERT_GT(AdvanceUntil(mClock, [&] { return !settled.isEmpty(); }), 0);
    EXPECT_EQ(settled.size(), DirectoryFileMonitor::kMaxWatched);
    EXPECT_FALSE(settled.contains(last));
    EXPECT_TRUE(mMonitor->IsWatching(last));
    ASSERT_GT(AdvanceUntil(mClock, [&] { return settled.contains(last); }), 0);
    EXPECT_EQ(settled.size(), count);
}

TEST_F(FileMonitorTest, KillEndsTheWatcherThreadAndForgetsEveryFile)
{
    ASSERT_TRUE(Write(Path("a.txt"), "x"));
    mMonitor->addPath(mFolder.path(), "a.txt");
    ASSERT_TRUE(mMonitor->IsThreadRunning());
    mMonitor->Kill();
    EXPECT_FALSE(mMonitor->IsThreadRunning());
    EXPECT_TRUE(mMonitor->isEmpty());
    EXPECT_FALSE(mMonitor->IsTimerRunning());
    EXPECT_EQ(mMonitor->WatchingCount(), 0);
}

// ---- Folder monitor

struct Report
{
    QString uid;
    QString path;
};

class DirectoryMonitorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        DirectoryMonitor::SetTriggerHook([this](const QString& uid, const QString& path)
                                         { reports.append(uid + " " + path); });
    }
    void TearDown() override
    {
        for (const DirectoryMonitor::Interest& interest : mInterests)
            DirectoryMonitor::StopMonitoring(interest);
        ASSERT_TRUE(RunMainLoopUntil([] { return DirectoryMonitor::FolderMonitorCount() == 0; }));
        ASSERT_TRUE(RunMainLoopUntil([] { return DirectoryMonitor::FileMonitor() == nullptr; }));
        DirectoryMonitor::SetTriggerHook(nullptr);
    }
    QString Path(const QString& name) const { return mFolder.path() + "/" + name; }
    const DirectoryMonitor::Interest& Watch(DirectoryMonitorObserveType observe,
                                            DirectoryMonitorObserveWhenType when, const QString& uid,
                                            const QString& path = {})
    {
        DirectoryMonitor::Interest interest;
        interest.mUID = uid;
        interest.mPath = path.isEmpty() ? mFolder.path() : path;
        interest.mObserve = observe;
        interest.mObserveWhen = when;
        DirectoryMonitor::StartMonitoring(interest);
        mInterests.append(interest);
        return mInterests.back();
    }
    void Unwatch(const QString& uid)
    {
        for (qsizetype i = 0; i < mInterests.size(); ++i)
            if (mInterests[i].mUID == uid)
            {
                DirectoryMonitor::StopMonitoring(mInterests[i]);
                mInterests.removeAt(i);
                return;
            }
    }
    QString ReportOf(const QString& uid, const QString& name) const { return uid + " " + Path(name); }
    // Creates a marker file that an Immediate interest reports, and waits for that report:
    // everything the folder did before has been reported by then. Markers are named as partial
    // downloads, so that no other interest waits on them; their reports are dropped.
    void Sync()
    {
        static int serial = 0;
        const QString marker = QStringLiteral("sync-%1.partial").arg(++serial);
        if (!mHasSyncInterest)
        {
            Watch(kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenImmediate, "SYNC");
            mHasSyncInterest = true;
        }
        ASSERT_TRUE(Write(Path(marker), "m"));
        ASSERT_TRUE(RunMainLoopUntil([&] { return reports.contains(ReportOf("SYNC", marker)); }));
        reports.removeIf([](const QString& report) {
            return report.startsWith(QLatin1String("SYNC ")) || report.contains(QLatin1String("/sync-"));
        });
    }

    QTemporaryDir mFolder;
    QList<DirectoryMonitor::Interest> mInterests;
    QStringList reports;
    bool mHasSyncInterest = false;
};

TEST_F(DirectoryMonitorTest, EachObserveAndObserveWhenReportsItsNames)
{
    struct Case
    {
        DirectoryMonitorObserveType observe;
        DirectoryMonitorObserveWhenType when;
        const char* expected; // names reported, in order, "+" added, "-" removed
    };
    const Case cases[] = {
        {kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenImmediate, "+a.txt +b.partial"},
        {kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenIgnorePartial, "+a.txt"},
        {kDirectoryMonitorObserveRemove, kDirectoryMonitorObserveWhenImmediate, "-a.txt -b.partial"},
        {kDirectoryMonitorObserveRemove, kDirectoryMonitorObserveWhenIgnorePartial, "-a.txt"},
        {kDirectoryMonitorObserveRemove, kDirectoryMonitorObserveWhenWaitCompletion, "-a.txt"},
        {kDirectoryMonitorObserveBoth, kDirectoryMonitorObserveWhenImmediate,
         "+a.txt +b.partial -a.txt -b.partial"},
        {kDirectoryMonitorObserveBoth, kDirectoryMonitorObserveWhenIgnorePartial, "+a.txt -a.txt"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const QString uid = QStringLiteral("U%1").arg(++n);
        SCOPED_TRACE(uid.toStdString());
        Watch(c.observe, c.when, uid);
        ASSERT_TRUE(Write(Path("a.txt"), "a"));
        ASSERT_TRUE(Write(Path("b.partial"), "b"));
        Sync();
        ASSERT_TRUE(QFile::remove(Path("a.txt")));
        ASSERT_TRUE(QFile::remove(Path("b.partial")));
        Sync();
        QStringList expected;
        for (const QString& entry : QString::fromLatin1(c.expected).split(' '))
            expected.append(ReportOf(uid, entry.mid(1)));
        // Added names are reported before removed ones only across separate listings.
        QStringList got = reports;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
        reports.clear();
        Unwatch(uid);
    }
}

TEST_F(DirectoryMonitorTest, ADownloadRenamedToItsFinalNameIsReportedOnce)
{
    for (DirectoryMonitorObserveWhenType when :
         {kDirectoryMonitorObserveWhenIgnorePartial, kDirectoryMonitorObserveWhenWaitCompletion})
    {
        SCOPED_TRACE(int(when));
        ScopedTestClock clock;
        Watch(kDirectoryMonitorObserveBoth, when, "DL");
        ASSERT_TRUE(Write(Path("movie.mp4.crdownload"), "partial"));
        Sync();
        EXPECT_TRUE(reports.isEmpty());
        ASSERT_TRUE(QFile::rename(Path("movie.mp4.crdownload"), Path("movie.mp4")));
        if (when == kDirectoryMonitorObserveWhenWaitCompletion)
        {
            ASSERT_TRUE(RunMainLoopUntil([] { return DirectoryMonitor::FileMonitor() != nullptr; }));
            ASSERT_GT(AdvanceUntil(clock, [&] { return reports.contains(ReportOf("DL", "movie.mp4")); }), 0);
            ASSERT_TRUE(RunMainLoopUntil([] { return DirectoryMonitor::FileMonitor() == nullptr; }));
        }
        Sync();
        EXPECT_EQ(reports, QStringList{ReportOf("DL", "movie.mp4")});
        reports.clear();
        ASSERT_TRUE(QFile::remove(Path("movie.mp4")));
        Sync();
        reports.clear();
        Unwatch("DL");
    }
}

TEST_F(DirectoryMonitorTest, WaitCompletionReportsOnceWhenQuietAndNeverForADeletedFile)
{
    ScopedTestClock clock;
    Watch(kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenWaitCompletion, "W");
    ASSERT_TRUE(QDir(mFolder.path()).mkdir("folder"));
    ASSERT_TRUE(Write(Path("kept.txt"), "content"));
    ASSERT_TRUE(Write(Path("deleted.txt"), "content"));
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        { return DirectoryMonitor::FileMonitor() && DirectoryMonitor::FileMonitor()->EntryCount() == 2; }));
    // A folder is not waited on.
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QStringList{ReportOf("W", "folder")});
    reports.clear();
    ASSERT_TRUE(QFile::remove(Path("deleted.txt")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return DirectoryMonitor::FileMonitor()->EntryCount() == 1; }));
    const double start = clock->EventTime();
    const double at = AdvanceUntil(clock, [&] { return !reports.isEmpty(); });
    EXPECT_GT(at - start, 2.0);
    ASSERT_TRUE(RunMainLoopUntil([] { return DirectoryMonitor::FileMonitor() == nullptr; }));
    clock.Advance(10);
    Sync();
    EXPECT_EQ(reports, QStringList{ReportOf("W", "kept.txt")});
}

TEST_F(DirectoryMonitorTest, TwoInterestsShareOneFolderMonitorUntilTheLastGoes)
{
    ScopedTestClock clock;
    Watch(kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenWaitCompletion, "ONE");
    Watch(kDirectoryMonitorObserveBoth, kDirectoryMonitorObserveWhenWaitCompletion, "TWO");
    EXPECT_EQ(DirectoryMonitor::FolderMonitorCount(), 1u);
    ASSERT_TRUE(Write(Path("shared.txt"), "x"));
    ASSERT_TRUE(RunMainLoopUntil([] { return DirectoryMonitor::FileMonitor() != nullptr; }));
    // Waited on once for both.
    EXPECT_EQ(DirectoryMonitor::FileMonitor()->EntryCount(), 1u);
    ASSERT_GT(AdvanceUntil(clock, [&] { return reports.size() == 2; }), 0);
    EXPECT_TRUE(reports.contains(ReportOf("ONE", "shared.txt")));
    EXPECT_TRUE(reports.contains(ReportOf("TWO", "shared.txt")));

    Unwatch("ONE");
    TestSupport::RunPendingEvents();
    EXPECT_FALSE(DirectoryMonitor::IsCleanUpQueued());
    EXPECT_TRUE(DirectoryMonitor::HasFolderMonitor(mFolder.path()));
    Unwatch("TWO");
    EXPECT_TRUE(DirectoryMonitor::IsCleanUpQueued());
    EXPECT_TRUE(DirectoryMonitor::HasFolderMonitor(mFolder.path()));
    TestSupport::RunPendingEvents();
    EXPECT_FALSE(DirectoryMonitor::HasFolderMonitor(mFolder.path()));
}

TEST_F(DirectoryMonitorTest, DeletingTheFolderReportsItsNamesAsRemoved)
{
    Watch(kDirectoryMonitorObserveRemove, kDirectoryMonitorObserveWhenImmediate, "R");
    ASSERT_TRUE(Write(Path("one"), "1"));
    ASSERT_TRUE(Write(Path("two"), "2"));
    Sync();
    ASSERT_TRUE(QDir(mFolder.path()).removeRecursively());
    ASSERT_TRUE(RunMainLoopUntil([&] { return reports.size() >= 3; }));
    EXPECT_TRUE(reports.contains(ReportOf("R", "one")));
    EXPECT_TRUE(reports.contains(ReportOf("R", "two")));
}

// How many times the log says exactly `line`.
qsizetype LogCount(const QString& line)
{
    const QStringList lines = TestSupport::LogLines();
    return std::count(lines.begin(), lines.end(), line);
}

// A watch belongs to the folder, not to its path: a folder deleted, renamed away or replaced by a
// link is watched again once its path names a folder again, and the log says so once each way.
TEST_F(DirectoryMonitorTest, AFolderThatGoesIsWatchedAgainWhenItComesBack)
{
    struct Case
    {
        const char* name;
        std::function<bool(const QString& watched, const QString& elsewhere)> replace;
        QStringList foundThere; // names reported as added when watching resumes
    };
    const Case cases[] = {
        {"deleted and made again",
         [](const QString& watched, const QString&)
         { return QDir(watched).removeRecursively() && QDir().mkdir(watched); },
         {}},
        {"renamed away and made again",
         [](const QString& watched, const QString&)
         { return QFile::rename(watched, watched + "-old") && QDir().mkdir(watched); },
         {}},
        {"replaced by a link to another folder",
         [](const QString& watched, const QString& elsewhere)
         {
             return QDir(watched).removeRecursively() && QDir().mkdir(elsewhere) &&
                    Write(elsewhere + "/there.txt", "x") && QFile::link(elsewhere, watched);
         },
         {"there.txt"}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString uid = QStringLiteral("BACK%1").arg(++n);
        const QString watched = Path(uid);
        ASSERT_TRUE(QDir().mkdir(watched));
        Watch(kDirectoryMonitorObserveBoth, kDirectoryMonitorObserveWhenImmediate, uid, watched);
        ASSERT_TRUE(DirectoryMonitor::IsWatchingFolder(watched));
        ASSERT_TRUE(Write(watched + "/before.txt", "x"));
        ASSERT_TRUE(RunMainLoopUntil([&] { return reports.contains(uid + " " + watched + "/before.txt"); }));

        ASSERT_TRUE(c.replace(watched, Path(uid + "-elsewhere")));
        const QString lost = "no longer watching " + watched;
        const QString again = "watching " + watched + " again";
        ASSERT_TRUE(RunMainLoopUntil([&] { return LogCount(again) == 1; }));
        ASSERT_TRUE(DirectoryMonitor::IsWatchingFolder(watched));
        EXPECT_EQ(LogCount(lost), 1);
        ASSERT_TRUE(Write(watched + "/after.txt", "x"));
        ASSERT_TRUE(RunMainLoopUntil([&] { return reports.contains(uid + " " + watched + "/after.txt"); }));

        QStringList expected = {uid + " " + watched + "/before.txt", uid + " " + watched + "/before.txt",
                                uid + " " + watched + "/after.txt"};
        for (const QString& name : c.foundThere)
            expected.append(uid + " " + watched + "/" + name);
        QStringList got = reports;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << "added, removed with its folder, then the names of the new one";
        EXPECT_EQ(LogCount(lost), 1);
        EXPECT_EQ(LogCount(again), 1);
        reports.clear();
        Unwatch(uid);
    }
}

// A folder that cannot be watched when its interest is registered is waited for the same way: by
// its parent's events, or on the clock when the parent is missing too.
TEST_F(DirectoryMonitorTest, AFolderMissingAtRegistrationIsWatchedOnceItExists)
{
    ScopedTestClock clock;
    const QString watched = Path("later");
    const QString deep = Path("parent/later");
    Watch(kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenImmediate, "LATER", watched);
    Watch(kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenImmediate, "DEEP", deep);
    EXPECT_EQ(LogCount("Failed to monitor folder " + watched), 1);
    EXPECT_EQ(LogCount("Failed to monitor folder " + deep), 1);
    EXPECT_FALSE(DirectoryMonitor::IsWatchingFolder(watched));
    // Only the folder without a parent needs the clock.
    ASSERT_TRUE(RunMainLoopUntil([&] { return clock->ArmedTimerCount() == 1; }));

    // The parent tells of the first folder at once.
    ASSERT_TRUE(QDir().mkdir(watched));
    ASSERT_TRUE(RunMainLoopUntil([&] { return DirectoryMonitor::IsWatchingFolder(watched); }));
    ASSERT_TRUE(Write(watched + "/a.txt", "x"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reports.contains(ReportOf("LATER", "later/a.txt")); }));

    // Nothing tells of the second until the clock comes round.
    ASSERT_TRUE(QDir().mkpath(deep));
    TestSupport::RunPendingEvents();
    EXPECT_FALSE(DirectoryMonitor::IsWatchingFolder(deep));
    clock.Advance(DirectoryMonitorObject::kRetrySeconds);
    ASSERT_TRUE(RunMainLoopUntil([&] { return DirectoryMonitor::IsWatchingFolder(deep); }));
    ASSERT_TRUE(Write(deep + "/b.txt", "x"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reports.contains(ReportOf("DEEP", "parent/later/b.txt")); }));
    EXPECT_EQ(LogCount("watching " + deep + " again"), 1);
    ASSERT_TRUE(RunMainLoopUntil([&] { return clock->ArmedTimerCount() == 0; }));
    // Names there before watching began were never known to be new.
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(DirectoryMonitorTest, AFolderUnreadableAtRegistrationIsWatchedOnceReadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "every folder is readable for root";
    const QString watched = Path("closed");
    ASSERT_TRUE(QDir().mkdir(watched));
    ASSERT_TRUE(QFile::setPermissions(watched, QFileDevice::WriteOwner));
    Watch(kDirectoryMonitorObserveAdd, kDirectoryMonitorObserveWhenImmediate, "CLOSED", watched);
    EXPECT_FALSE(DirectoryMonitor::IsWatchingFolder(watched));
    ASSERT_TRUE(QFile::setPermissions(watched, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    ASSERT_TRUE(RunMainLoopUntil([&] { return DirectoryMonitor::IsWatchingFolder(watched); }));
    ASSERT_TRUE(Write(watched + "/c.txt", "x"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reports.contains(ReportOf("CLOSED", "closed/c.txt")); }));
}

TEST(DirectoryMonitorPathTest, PathsAreStandardised)
{
    const QString home = QDir::homePath();
    const std::pair<const char*, QString> cases[] = {
        {"/", "/"}, {"~/Downloads/", home + "/Downloads"}, {"~", home}, {"/tmp/./a/../b//", "/tmp/b"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(DirectoryMonitor::StandardizePath(QString::fromUtf8(path)), expected) << path;
}

TEST(DirectoryMonitorPathTest, PartialDownloadNames)
{
    for (const char* name : {"a.download", "a.crdownload", "x.zip.partial", ".partial"})
        EXPECT_TRUE(DirectoryMonitor::IsPartialDownload(QString::fromUtf8(name))) << name;
    for (const char* name : {"a.Download", "a.crdownload.txt", "partial", "a_partial", "a.part"})
        EXPECT_FALSE(DirectoryMonitor::IsPartialDownload(QString::fromUtf8(name))) << name;
}

TEST(DirectoryMonitorInterestTest, PropertyListDefaultsAndRoundTrip)
{
    DirectoryMonitor::Interest fresh;
    EXPECT_EQ(fresh.mPath, QStringLiteral("~/Downloads"));
    EXPECT_EQ(fresh.mObserve, kDirectoryMonitorObserveAdd);
    EXPECT_EQ(fresh.mObserveWhen, kDirectoryMonitorObserveWhenIgnorePartial);
    EXPECT_EQ(fresh.mUID.size(), 36);
    EXPECT_NE(fresh.mUID, DirectoryMonitor::Interest().mUID);

    struct Case
    {
        QVariantMap stored;
        const char* path;
        DirectoryMonitorObserveType observe;
        DirectoryMonitorObserveWhenType when;
    };
    const Case cases[] = {
        {{{"Path", "/data"}, {"UID2", "X"}, {"Observe", "Both"}, {"ObserveWhen", "WaitCompletion"}},
         "/data",
         kDirectoryMonitorObserveBoth,
         kDirectoryMonitorObserveWhenWaitCompletion},
        {{{"Path", qint64(3)}, {"UID2", "X"}, {"Observe", "both"}, {"ObserveWhen", "Later"}},
         "~/Downloads",
         kDirectoryMonitorObserveAdd,
         kDirectoryMonitorObserveWhenIgnorePartial},
        {{{"UID2", "X"}, {"Observe", qint64(1)}, {"ObserveWhen", "Immediate"}},
         "~/Downloads",
         kDirectoryMonitorObserveAdd,
         kDirectoryMonitorObserveWhenImmediate},
        {{{"UID2", "X"}, {"Observe", "Remove"}},
         "~/Downloads",
         kDirectoryMonitorObserveRemove,
         kDirectoryMonitorObserveWhenIgnorePartial},
    };
    for (const Case& c : cases)
    {
        DirectoryMonitor::Interest interest;
        interest.LoadFromPropertyList(c.stored);
        EXPECT_EQ(interest.mPath, QString::fromUtf8(c.path));
        EXPECT_EQ(interest.mUID, QStringLiteral("X"));
        EXPECT_EQ(interest.mObserve, c.observe);
        EXPECT_EQ(interest.mObserveWhen, c.when);
        const QVariantMap saved = interest.CopyToPropertyList();
        EXPECT_EQ(saved.keys(), (QStringList{"Observe", "ObserveWhen", "Path", "UID2"}));
        EXPECT_EQ(saved.value("Observe"),
                  QVariant(QString::fromLatin1(kDirectoryMonitorObserveTypeNames[c.observe])));
    }

    // The older "UID" is never taken: a fresh UID is made.
    DirectoryMonitor::Interest old;
    old.LoadFromPropertyList(QVariantMap{{"UID", "OLD"}});
    EXPECT_NE(old.mUID, QStringLiteral("OLD"));
    EXPECT_EQ(old.mUID.size(), 36);

    try
    {
        DirectoryMonitor::Interest bad;
        bad.LoadFromPropertyList(QVariantList{});
        ADD_FAILURE() << "a list loaded as an interest";
    }
    catch (const XException& e)
    {
        EXPECT_TRUE(e.Message().contains("dictionary"));
    }
}

} // namespace
