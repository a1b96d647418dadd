#include <atomic>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Platform/Clock.h"
#include "Support/TestSupport.h"
#include "XCAF/XFileLock.h"
#include "XCAF/XFileSemaphore.h"

namespace
{
// A semaphore name of this test process, removed from the system at the end of the test.
class ScopedSemaphoreName
{
public:
    explicit ScopedSemaphoreName(const char* suffix)
        : mName(QString("/QVtest%1%2").arg(::getpid()).arg(suffix))
    {
        ::sem_unlink(QFile::encodeName(mName).constData());
    }
    ~ScopedSemaphoreName() { ::sem_unlink(QFile::encodeName(mName).constData()); }
    const QString& operator*() const { return mName; }

    int Value() const
    {
        sem_t* semaphore = ::sem_open(QFile::encodeName(mName).constData(), 0);
        int value = -1;
        if (semaphore != SEM_FAILED)
        {
            ::sem_getvalue(semaphore, &value);
            ::sem_close(semaphore);
        }
        return value;
    }

private:
    QString mName;
};

// Runs `work` on a thread while the main thread moves the virtual clock forward; returns the
// virtual seconds that passed.
double RunWhileAdvancing(TestSupport::ScopedTestClock& clock, const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    const double start = clock->EventTime();
    std::thread thread([&] {
        work();
        done = true;
    });
    while (!done && clock->EventTime() - start < 1000)
    {
        clock.Advance(0.01);
        std::this_thread::yield();
    }
    thread.join();
    return clock->EventTime() - start;
}
} // namespace

TEST(XFileSemaphore, LockUnlockAndOneAttempt)
{
    ScopedSemaphoreName name("a");
    auto first = XFileSemaphore::lockWithPath(*name);
    auto second = XFileSemaphore::lockWithPath(*name);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(name.Value(), 1);
    EXPECT_FALSE(first->IsLocked());

    EXPECT_TRUE(first->tryLock());
    EXPECT_EQ(name.Value(), 0);
    EXPECT_FALSE(second->tryLock());
    // 0 seconds: exactly one attempt, so no virtual time is needed.
    TestSupport::ScopedTestClock clock;
    EXPECT_FALSE(second->tryLockFor(0));

    // Misuse changes nothing.
    EXPECT_TRUE(first->tryLock());
    EXPECT_EQ(name.Value(), 0);
    second->unlock();
    EXPECT_EQ(name.Value(), 0);

    first->unlock();
    EXPECT_EQ(name.Value(), 1);
    EXPECT_TRUE(second->tryLockFor(0));
    // Releasing the object gives the lock back; the semaphore stays.
    second.reset();
    EXPECT_EQ(name.Value(), 1);

    EXPECT_EQ(XFileSemaphore::lockWithPath(QString()), nullptr);
    EXPECT_EQ(XFileSemaphore::lockWithPath("/has/slashes"), nullptr);
}

TEST(XFileSemaphore, TakingTheLockTakesBackTheSurplusOfABreak)
{
    ScopedSemaphoreName name("b");
    auto oldHolder = XFileSemaphore::lockWithPath(*name);
    auto breaker = XFileSemaphore::lockWithPath(*name);
    ASSERT_TRUE(oldHolder && breaker);
    ASSERT_TRUE(oldHolder->tryLock());
    // A break raises the value while the old holder still thinks it holds the lock, and the
    // old holder gives it back later as well.
    sem_t* raw = ::sem_open(QFile::encodeName(*name).constData(), 0);
    ASSERT_NE(raw, SEM_FAILED);
    ::sem_post(raw);
    ::sem_close(raw);
    oldHolder->unlock();
    EXPECT_EQ(name.Value(), 2);

    EXPECT_TRUE(breaker->tryLock());
    EXPECT_EQ(name.Value(), 0);
    EXPECT_FALSE(oldHolder->tryLock());
}

TEST(XFileSemaphore, ForceLockBreaksAHolderThatNeverLetsGo)
{
    ScopedSemaphoreName name("c");
    auto holder = XFileSemaphore::lockWithPath(*name);
    auto waiter = XFileSemaphore::lockWithPath(*name);
    ASSERT_TRUE(holder && waiter);
    ASSERT_TRUE(holder->tryLock());

    TestSupport::ScopedTestClock clock;
    bool timedOut = true;
    const double waited = RunWhileAdvancing(clock, [&] { timedOut = !waiter->tryLockFor(2); });
    EXPECT_TRUE(timedOut);
    EXPECT_GE(waited, 2.0);

    const double forced = RunWhileAdvancing(clock, [&] { waiter->forceLockAfter(10); });
    EXPECT_TRUE(waiter->IsLocked());
    // The break comes after the 10 seconds, and the lock is taken a second after it.
    EXPECT_GE(forced, 11.0);
    EXPECT_EQ(name.Value(), 0);
}

// A holder in another process that exits without unlocking.
QV_TEST_CHILD(HoldSemaphoreAndExit)
{
    auto semaphore = XFileSemaphore::lockWithPath(arguments.value(0));
    if (!semaphore || !semaphore->tryLock())
        return 1;
    _exit(0); // no unlock, no destructor: as if the process died
}

TEST(XFileSemaphore, SharedBetweenProcesses)
{
    ScopedSemaphoreName name("d");
    auto child = TestSupport::StartChild("HoldSemaphoreAndExit", {*name});
    ASSERT_TRUE(child->waitForFinished(30000));
    ASSERT_EQ(child->exitCode(), 0);
    EXPECT_EQ(name.Value(), 0);

    auto semaphore = XFileSemaphore::lockWithPath(*name);
    ASSERT_TRUE(semaphore);
    EXPECT_FALSE(semaphore->tryLock());
    TestSupport::ScopedTestClock clock;
    RunWhileAdvancing(clock, [&] { semaphore->forceLockAfter(10); });
    EXPECT_TRUE(semaphore->IsLocked());
}

TEST(XFileLock, FolderAsToken)
{
    const QString path = TestSupport::TestRoot() + "/locks/deeper/the.lock";
    XFileLock first(path);
    XFileLock second(path);
    EXPECT_FALSE(first.lockDate().has_value());
    EXPECT_TRUE(first.tryLock());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(first.lockDate().has_value());
    EXPECT_TRUE(first.description().contains("locked by us at"));

    // Held elsewhere: no lock, and the folder stays as it is.
    const auto before = first.lockDate();
    EXPECT_FALSE(second.tryLock());
    EXPECT_EQ(first.lockDate(), before);
    EXPECT_TRUE(second.description().endsWith(" path is '" + path + "' not currently locked by us"));

    first.unlock();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(second.tryLock());
    // Broken and taken by a third holder: unlocking leaves the new folder in place.
    second.breakLock();
    XFileLock third(path);
    ASSERT_TRUE(third.tryLock());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(XFileLock, UnlockLeavesAFolderThatIsNoLongerOurs)
{
    const QString path = TestSupport::TestRoot() + "/recreated.lock";
    QDir(path).removeRecursively();
    XFileLock lock(path);
    ASSERT_TRUE(lock.tryLock());
    ASSERT_TRUE(QDir().rmdir(path));
    TestSupport::ScopedTestClock clock; // nothing waits here; keeps the test off the real clock
    // Another holder's folder, created later and so with another date.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
    ASSERT_TRUE(QDir().mkdir(path));
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    lock.unlock();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(XFileLock, StaleLocksAreBroken)
{
    const QString path = TestSupport::TestRoot() + "/stale.lock";
    XFileLock dead(path);
    ASSERT_TRUE(dead.tryLock());

    TestSupport::ScopedTestClock clock;
    // The virtual clock stands 100 seconds after the folder was made.
    clock->SetAbsoluteTime(static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 978307200.0 + 100);
    XFileLock young(path);
    young.breakLockOlderThan(1000);
    EXPECT_TRUE(QFileInfo(path).isDir());

    XFileLock waiter(path);
    bool locked = false;
    RunWhileAdvancing(clock, [&] { locked = waiter.tryThenBreakLockFor(5); });
    EXPECT_TRUE(locked);
    EXPECT_TRUE(QFileInfo(path).isDir());
    waiter.unlock();
    EXPECT_FALSE(QFileInfo::exists(path));
}
