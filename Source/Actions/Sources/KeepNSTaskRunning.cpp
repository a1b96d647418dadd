#include "Actions/Sources/KeepNSTaskRunning.h"

#include "Platform/Clock.h"
#include "Utility/Text/QVStringExtension.h"
#include "XCAF/XErrorHandler.h"

KeepNSTaskRunning::KeepNSTaskRunning(const QString& command, const QStringList& arguments)
    : mCommand(command), mArguments(arguments)
{
    Launch();
}

KeepNSTaskRunning::~KeepNSTaskRunning()
{
    Terminate();
}

void KeepNSTaskRunning::Launch()
{
    QVAssertText(!mCommand.isEmpty(), "i_command");
    if (mCommand.isEmpty())
        return;
    QVLog("XTask", "%@", QStringLiteral("launch"));
    CancelScheduled();
    if (mTask)
    {
        mTask->SetReceiver(nullptr);
        mTask->Terminate();
    }
    mTask = std::make_unique<AsyncNSTask>(this);
    mTask->SetMergeStdErr(true);
    // No macro's variables: only the engine's environment (and QVINSTANCE).
    mTask->SetIncludedVariables({});
    // A program kept running for good: what it says is logged as it says it.
    mTask->SetOutputChunkHandler([](const QByteArray& chunk) {
        const QString text = qvr::qvr_stringWithData(chunk);
        if (!text.isEmpty())
            QVLog("always", "From web server: %@", text);
    });
    mTask->Launch(mCommand, mArguments);
}

void KeepNSTaskRunning::FinishedWithData(AsyncNSTask& task, const QByteArray&, const QByteArray&)
{
    const int status = task.TerminationStatus();
    mTask.reset(); // allowed inside the report
    if (status == -1)
    {
        QVLog("display", "Reep Task Running %@ %@ failed", mCommand, mArguments.join(QLatin1Char(' ')));
        Schedule(kFailedLaunchDelay);
        return;
    }
    QVLog("XTask", "terminated with status %d", status);
    Schedule(kRelaunchDelay);
}

void KeepNSTaskRunning::Schedule(double seconds)
{
    CancelScheduled();
    mRelaunch = Platform::Clock::Get().After(seconds,
                                             [this]
                                             {
                                                 mRelaunch = 0;
                                                 Launch();
                                             });
}

void KeepNSTaskRunning::CancelScheduled()
{
    if (mRelaunch)
        Platform::Clock::Get().Cancel(mRelaunch);
    mRelaunch = 0;
}

void KeepNSTaskRunning::KillTask()
{
    CancelScheduled();
    if (!mTask)
        return;
    mTask->SetReceiver(nullptr);
    mTask->Terminate();
    mTask.reset();
}

void KeepNSTaskRunning::Terminate()
{
    KillTask();
    mCommand.clear();
    mArguments.clear();
}
