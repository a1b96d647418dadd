#include <semaphore.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>

#include "Support/TestSupport.h"
#include "XCAF/XFileSemaphoreLock.h"

TEST(XFileSemaphoreLock, HoldsTheNamedSemaphore)
{
    const QString name = QString("/QVlock%1").arg(::getpid());
    ::sem_unlink(QFile::encodeName(name).constData());
    {
        XFileSemaphoreLock lock(name);
        EXPECT_TRUE(lock.IsLocked());
        auto other = XFileSemaphore::lockWithPath(name);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->tryLock());
    }
    auto after = XFileSemaphore::lockWithPath(name);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->tryLock());
    after->unlock();
    ::sem_unlink(QFile::encodeName(name).constData());

    // No name: no lock, and the guarded work goes ahead.
    XFileSemaphoreLock unguarded{QString()};
    EXPECT_FALSE(unguarded.IsLocked());
}
