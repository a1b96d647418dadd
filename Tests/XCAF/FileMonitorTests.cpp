#include <atomic>
#include <cstdio>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Support/TestSupport.h"
#include "XCAF/XFileMonitor.h"

namespace FileMonitorTests
{
class FileMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = TestSupport::TestRoot() + "/monitor-" +
                  QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(QDir().mkpath(mFolder));
        mPath = mFolder + "/watched.plist";
    }

    void Start()
    {
        mMonitor = XFileMonitor::fileMonitorWithPath(mPath, [this] { ++mCalls; });
        ASSERT_TRUE(mMonitor);
    }

    // Moves the clock one poll interval on and waits for the step that falls due.
    void Step()
    {
        const uint64_t before = mMonitor->StepsRunForTesting();
        mClock.Advance(XFileMonitor::kPollInterval);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mMonitor->StepsRunForTesting() > before; }, 10));
    }

    void Write(const QString& path, const QByteArray& bytes, bool append = false)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    TestSupport::ScopedTestClock mClock;
    QString mFolder;
    QString mPath;
    std::shared_ptr<XFileMonitor> mMonitor;
    std::atomic<int> mCalls{0};
};

TEST_F(FileMonitorTest, SeesWritesAndGrowth)
{
    Write(mPath, "first");
    Start();
    Step(); // open: nothing changed yet
    EXPECT_EQ(mCalls, 0);
    Write(mPath, " and more", true);
    Step();
    EXPECT_EQ(mCalls, 1);
    Step();
    EXPECT_EQ(mCalls, 1);
    Write(mPath, "other"); // same size as nothing before? a new size and date either way
    Step();
    EXPECT_EQ(mCalls, 2);
}

TEST_F(FileMonitorTest, SeesAnAtomicReplaceWithinOnePoll)
{
    Write(mPath, "version 1");
    Start();
    Step();
    for (int round = 0; round < 3; ++round)
    {
        const QString temporary = mFolder + "/.watched.plist.tmp";
        Write(temporary, QByteArray("version ") + QByteArray::number(round + 2) + QByteArray(round, '!'));
        ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(mPath).constData()), 0);
        Step();
        EXPECT_EQ(mCalls, round + 1);
    }
    // Writes to the file that replaced the first one are still seen.
    Write(mPath, " appended", true);
    Step();
    EXPECT_EQ(mCalls, 4);
}

TEST_F(FileMonitorTest, SeesAFileCreatedAfterStarting)
{
    Start();
    Step();
    Step();
    EXPECT_EQ(mCalls, 0);
    Write(mPath, "now here");
    Step();
    EXPECT_EQ(mCalls, 1);
}

TEST_F(FileMonitorTest, EmptyAndDeletedFilesDoNotCount)
{
    Write(mPath, "contents");
    Start();
    Step();
    Write(mPath, "");
    Step();
    EXPECT_EQ(mCalls, 0);
    ASSERT_TRUE(QFile::remove(mPath));
    Step();
    Step();
    EXPECT_EQ(mCalls, 0);
    Write(mPath, "back again");
    Step();
    EXPECT_EQ(mCalls, 1);
}

TEST_F(FileMonitorTest, ReleasedMonitorStops)
{
    Write(mPath, "contents");
    Start();
    Step();
    std::weak_ptr<XFileMonitor> weak = mMonitor;
    mMonitor.reset();
    EXPECT_TRUE(weak.expired());
    Write(mPath, "changed contents");
    mClock.Advance(5);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(mCalls, 0);
}

} // namespace FileMonitorTests
