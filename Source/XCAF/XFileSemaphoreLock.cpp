#include "XCAF/XFileSemaphoreLock.h"

#include "XCAF/XErrorHandler.h"

XFileSemaphoreLock::XFileSemaphoreLock(const QString& name)
{
    if (name.isEmpty())
    {
        QVAssertFailed("sharinglockname");
        return;
    }
    mSemaphore = XFileSemaphore::lockWithPath(name);
    if (mSemaphore)
        mSemaphore->forceLockAfter(kForceLockSeconds);
}

XFileSemaphoreLock::~XFileSemaphoreLock()
{
    if (mSemaphore && mSemaphore->IsLocked())
        mSemaphore->unlock();
}
