// Holds the named semaphore whose name a preference stores, from construction to destruction.
// A holder that died while holding it delays this one by 10 seconds; then the lock is broken.
// Without a name or an openable semaphore the guarded work goes ahead unguarded.
#pragma once

#include <memory>

#include "Defines/QVPreferences.h"
#include "XCAF/XFileSemaphore.h"

class XFileSemaphoreLock
{
public:
    static constexpr double kForceLockSeconds = 10;

    explicit XFileSemaphoreLock(const QVPreferences::Preference<QString>& nameID);
    virtual ~XFileSemaphoreLock();

    XFileSemaphoreLock(const XFileSemaphoreLock&) = delete;
    XFileSemaphoreLock& operator=(const XFileSemaphoreLock&) = delete;

    bool IsLocked() const { return mSemaphore && mSemaphore->IsLocked(); }

private:
    std::unique_ptr<XFileSemaphore> mSemaphore;
};
