#include "Platform/Simulated/SimulatedDesktop.h"

#include <algorithm>

namespace Platform
{

std::optional<std::vector<DesktopApplication>> SimulatedDesktop::RunningApplications(QString*)
{
    std::lock_guard lock(mMutex);
    return mApplications;
}

qint64 SimulatedDesktop::Launch(DesktopApplication application)
{
    std::lock_guard lock(mMutex);
    if (application.processIdentifier == 0)
        application.processIdentifier = mNextProcessIdentifier++;
    const qint64 pid = application.processIdentifier;
    Log(QStringLiteral("launch %1 (%2)").arg(application.name).arg(pid));
    mApplications.push_back(std::move(application));
    return pid;
}

qint64 SimulatedDesktop::LaunchInFront(DesktopApplication application)
{
    const qint64 pid = Launch(std::move(application));
    BringToFront(pid);
    return pid;
}

bool SimulatedDesktop::Quit(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    auto it = std::find_if(mApplications.begin(), mApplications.end(),
                           [&](const DesktopApplication& a) { return a.processIdentifier == processIdentifier; });
    if (it == mApplications.end())
        return false;
    Log(QStringLiteral("quit %1 (%2)").arg(it->name).arg(processIdentifier));
    mApplications.erase(it);
    return true;
}

bool SimulatedDesktop::BringToFront(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    auto it = std::find_if(mApplications.begin(), mApplications.end(),
                           [&](const DesktopApplication& a) { return a.processIdentifier == processIdentifier; });
    if (it == mApplications.end())
        return false;
    Log(QStringLiteral("front %1 (%2)").arg(it->name).arg(processIdentifier));
    std::rotate(mApplications.begin(), it, it + 1);
    return true;
}

std::vector<QString> SimulatedDesktop::EventLog() const
{
    std::lock_guard lock(mMutex);
    return mEventLog;
}

void SimulatedDesktop::Log(const QString& line)
{
    // The platform layer has no log categories of its own; the lines stay with the desktop
    // so that tests and the engine can read them.
    mEventLog.push_back(QStringLiteral("SimulatedDesktop: ") + line);
}

} // namespace Platform
