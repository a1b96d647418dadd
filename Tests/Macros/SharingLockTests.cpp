#include <semaphore.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroSharing.h"
#include "Support/TestSupport.h"

TEST(MMacroSharedIncomingFileLock, HoldsTheSemaphoreNamedByThePreference)
{
    const QString name = QString("/QVshare%1").arg(::getpid());
    ::sem_unlink(QFile::encodeName(name).constData());
    QVPreferences::Set(QVPreferences::kMacroSharingLockSemaphoreNameID, name);
    {
        MMacroSharedIncomingFileLock lock;
        EXPECT_TRUE(lock.IsLocked());
        auto other = XFileSemaphore::lockWithPath(name);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->tryLock());
    }
    ::sem_unlink(QFile::encodeName(name).constData());
    QVPreferences::Remove(QVPreferences::kMacroSharingLockSemaphoreNameID);
}
