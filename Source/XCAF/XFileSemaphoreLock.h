// Holds the named semaphore from construction to destruction.
// A holder that died while holding it delays this one by 10 seconds; then the lock is broken.
// Without a name or an openable semaphore the guarded work goes ahead unguarded.
#pragma once

#include <memory>

#include <QString>

#include "XCAF/XFileSemaphore.h"

class XFileSemaphoreLock
{
public:
    static constexpr double kForceLockSeconds = 10;

    // The caller reads the name, usually from a preference.
    explicit XFileSemaphoreLock(const QString& name);
    virtual ~XFileSemaphoreLock();

    XFileSemaphoreLock(const XFileSemaphoreLock&) = delete;
    XFileSemaphoreLock& operator=(const XFileSemaphoreLock&) = delete;

    bool IsLocked() const { return mSemaphore && mSemaphore->IsLocked(); }

private:
    std::unique_ptr<XFileSemaphore> mSemaphore;
};
