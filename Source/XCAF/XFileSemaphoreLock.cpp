#include "XCAF/XFileSemaphoreLock.h"

#include "XCAF/XErrorHandler.h"

XFileSemaphoreLock::XFileSemaphoreLock(const QVPreferences::Preference<QString>& nameID)
{
    const QString name = QVPreferences::Get(nameID);
    if (name.isEmpty())
    {
        XErrorHandlerReportAssertion("sharinglockname", "", __FILE__, __LINE__, 0);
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
