// Keeps one background program running: when it ends it is started again 5 seconds later, or
// 60 seconds later when it could not be started at all. Its output and errors go to the log as
// they arrive. Main thread; the delays run on the engine's clock.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Actions/Sources/AsyncNSTask.h"

class KeepNSTaskRunning : public AsyncNSTaskInterface
{
public:
    static constexpr double kRelaunchDelay = 5;
    static constexpr double kFailedLaunchDelay = 60;

    // Starts the program at once.
    KeepNSTaskRunning(const QString& command, const QStringList& arguments);
    ~KeepNSTaskRunning() override;
    KeepNSTaskRunning(const KeepNSTaskRunning&) = delete;
    KeepNSTaskRunning& operator=(const KeepNSTaskRunning&) = delete;

    void Launch();
    // Stops the program and any relaunch still scheduled; Launch starts it again.
    void KillTask();
    // As KillTask, and forgets the program: nothing is started again.
    void Terminate();

    // The running program's pid, 0 when none runs (for tests).
    qint64 ProcessIdentifier() const { return mTask ? mTask->ProcessIdentifier() : 0; }

    void FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) override;

private:
    void Schedule(double seconds);
    void CancelScheduled();

    QString mCommand;
    QStringList mArguments;
    std::unique_ptr<AsyncNSTask> mTask;
    uint64_t mRelaunch = 0;
};
