// An in-memory desktop for tests and demonstrations: applications that launch, quit and come
// to the front. Every change is written to the event log (category "SimulatedDesktop").
#pragma once

#include <mutex>

#include "Platform/Desktop.h"

namespace Platform
{

class SimulatedDesktop final : public XDesktop
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    std::optional<std::vector<DesktopApplication>> RunningApplications(QString* error) override;

    // Starts `application` in the background (behind the others); a process identifier of 0
    // gets the next free one. Returns the process identifier.
    qint64 Launch(DesktopApplication application);
    // Starts `application` and brings it to the front.
    qint64 LaunchInFront(DesktopApplication application);
    // False when no such process runs.
    bool Quit(qint64 processIdentifier);
    bool BringToFront(qint64 processIdentifier);

    // The lines the desktop logged, oldest first.
    std::vector<QString> EventLog() const;

private:
    void Log(const QString& line);

    mutable std::mutex mMutex;
    std::vector<DesktopApplication> mApplications; // order of use, front first
    qint64 mNextProcessIdentifier = 1000;
    std::vector<QString> mEventLog;
};

} // namespace Platform
