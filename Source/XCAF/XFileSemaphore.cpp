#include "XCAF/XFileSemaphore.h"
#include "XCAF/XLockPolling.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include <QFile>

#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<XFileSemaphore> XFileSemaphore::lockWithPath(const QString& name)
{
    QVAssertText(!name.isEmpty(), "path");
    sem_t* mutex = name.isEmpty() ? SEM_FAILED : ::sem_open(QFile::encodeName(name).constData(), O_CREAT, 0644, 1);
    if (mutex == SEM_FAILED)
    {
        std::fprintf(stderr, "semaphore initilization failed: %s\n", std::strerror(name.isEmpty() ? EINVAL : errno));
        QVLog("always", "semaphore initilization failed %@", name);
        return nullptr;
    }
    QVLog("XFileSemaphore", "sem_open %@", name);
    return std::unique_ptr<XFileSemaphore>(new XFileSemaphore(mutex, name));
}

XFileSemaphore::XFileSemaphore(sem_t* mutex, const QString& name) : i_mutex(mutex), i_debugPath(name)
{
}

XFileSemaphore::~XFileSemaphore()
{
    if (i_locked)
        unlock();
    QVLog("XFileSemaphore", "sem_close %@", i_debugPath);
    ::sem_close(i_mutex);
}

bool XFileSemaphore::tryLock()
{
    if (i_locked)
    {
        QVAssertFailed("!i_locked");
        return true;
    }
    if (::sem_trywait(i_mutex) != 0)
    {
        QVLog("XFileSemaphore", "sem_trywait failed %@", i_debugPath);
        return false;
    }
    QVLog("XFileSemaphore", "sem_trywait success. relock. %@", i_debugPath);
    // Breaks can leave the value above 1 (the old holder also gave the lock back later); the
    // second attempt takes that surplus back.
    ::sem_trywait(i_mutex);
    i_locked = true;
    return true;
}

bool XFileSemaphore::tryLockFor(double seconds)
{
    QVAssert(!i_locked);
    Platform::Clock& clock = Platform::Clock::Get();
    const double start = clock.EventTime();
    if (const auto took = XPollForLock([this] { return tryLock(); }, start, seconds))
    {
        if (*took > 0.1)
            QVLog("always", "File tryLock took %.2f seconds", *took);
        return true;
    }
    QVLog("always", "File tryLock failed after %.2f seconds", clock.EventTime() - start);
    return false;
}

void XFileSemaphore::forceLockAfter(double seconds)
{
    QVAssert(!i_locked);
    Platform::Clock& clock = Platform::Clock::Get();
    const double start = clock.EventTime();
    for (;;)
    {
        if (const auto took = XPollForLock([this] { return tryLock(); }, start, seconds))
        {
            if (*took > 0.1)
                QVLog("always", "File semaphore took %.2f seconds", *took);
            return;
        }
        QVLog("always", "Break semaphore");
        QVLog("XFileSemaphore", "sem_post break %@", i_debugPath);
        ::sem_post(i_mutex);
        clock.Sleep(1.0);
    }
}

void XFileSemaphore::unlock()
{
    if (!i_locked)
    {
        QVAssertFailed("i_locked");
        return;
    }
    QVLog("XFileSemaphore", "sem_post unlock %@", i_debugPath);
    ::sem_post(i_mutex);
    i_locked = false;
}
