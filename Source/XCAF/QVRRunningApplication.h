// Stand-in: the running-process wrapper of the system interfaces; here one application as the
// desktop (Platform::XDesktop) reports it.
#pragma once

#include "Platform/Desktop.h"

class QVRRunningApplication
{
public:
    QVRRunningApplication() = default;
    explicit QVRRunningApplication(Platform::DesktopApplication application) : mApplication(std::move(application)) {}

    qint64 processIdentifier() const { return mApplication.processIdentifier; }
    const QString& bundleIdentifier() const { return mApplication.bundleIdentifier; }
    const QString& path() const { return mApplication.path; }
    const QString& name() const { return mApplication.name; }
    bool isBackgroundApp() const { return mApplication.background; }

    // Equality compares the processes.
    bool operator==(const QVRRunningApplication& other) const
    {
        return mApplication.processIdentifier == other.mApplication.processIdentifier;
    }

private:
    Platform::DesktopApplication mApplication;
};
