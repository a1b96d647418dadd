// Runs one child process for the script condition and the script actions.
//
// One object runs one process once, on the main thread: the program is started with an
// argument vector (never through shell text of ours), in a process group of its own, with the
// engine's environment plus the macro's variables. When the process has ended and both its
// output streams have reached their end (whichever comes last), the receiver's FinishedWithData
// is called once, on the main thread. Terminate (and
// destruction) sends the whole group SIGTERM, then SIGKILL two seconds later; nothing is
// reported after that. The group's leader is left unreaped until that second signal, so the
// group id cannot pass to an unrelated process while members of the group may still live.
//
// A process is told to die with the engine (SIGKILL when the engine goes), and the engine ends
// every group still running when it quits (TerminateAll). Output beyond kMaximumOutput bytes
// per stream is read and dropped, so a script that prints without end costs no memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>
#include <QVariantMap>

#include "Defines/VariableInstanceInformation.h"

class AsyncNSTask;
class TempScriptHolder;

class AsyncNSTaskInterface
{
public:
    virtual ~AsyncNSTaskInterface() = default;
    // The task may be destroyed by the receiver during this call.
    virtual void FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) = 0;
};

// The platform-side receiver, held weakly: told first, before the receiver.
class AsyncNSTaskProtocol
{
public:
    virtual ~AsyncNSTaskProtocol() = default;
    // The task may be destroyed during this call.
    virtual void asyncNSTaskFinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) = 0;
};

class AsyncNSTask
{
public:
    // What is kept of each output stream.
    static constexpr qsizetype kMaximumOutput = 16 * 1024 * 1024;
    // How long a stopped group has between SIGTERM and SIGKILL.
    static constexpr double kKillDelay = 2.0;

    // The list that stands for every variable.
    static const QStringList& IncludeAllVariables();

    // How long after a failed launch the failure is reported.
    static constexpr double kFailedLaunchReportDelay = 0.001;
    // The shortest time between two reports of variables left out of an environment.
    static constexpr double kExcludedReportInterval = 600;

    explicit AsyncNSTask(AsyncNSTaskInterface* receiver);
    AsyncNSTask(std::weak_ptr<AsyncNSTaskProtocol> delegate, AsyncNSTaskInterface* receiver);
    ~AsyncNSTask();
    AsyncNSTask(const AsyncNSTask&) = delete;
    AsyncNSTask& operator=(const AsyncNSTask&) = delete;

    // Set before Launch.
    void SetMergeStdErr(bool merge) { mMergeStdErr = merge; }
    // Standard error's text also goes to the system log, as ">text".
    void SetLogStdErr(bool log) { mLogStdErr = log; }
    void SetIncludedVariables(const QStringList& names) { mIncludedVariables = names; }
    void SetTempScriptHolder(std::unique_ptr<TempScriptHolder> holder);
    void SetReceiver(AsyncNSTaskInterface* receiver) { mReceiver = receiver; }
    void SetDelegate(std::weak_ptr<AsyncNSTaskProtocol> delegate) { mDelegate = std::move(delegate); }
    // Each chunk of standard output (with standard error when merged) as it arrives, on the main
    // thread; the chunks are then not kept for the report (a program that runs for good).
    void SetOutputChunkHandler(std::function<void(const QByteArray& chunk)> handler)
    {
        mOutputChunkHandler = std::move(handler);
    }
    // Exported as QVPARAM_<key> (blanks as "_").
    void SetExecutionParameters(const QVariantMap& parameters) { mExecutionParameters = parameters; }
    // Set in the process's environment over the engine's own (a program's tuning, say).
    void SetEnvironmentValue(const QString& name, const QString& value) { mEnvironmentValues.insert(name, value); }

    // Main thread. Captures the current variable scope and starts `program` (a name without a
    // slash is looked up in the PATH the process gets). A program that cannot start is reported
    // (empty output, status -1) 1 ms later on the clock. The delegate is told first, then the
    // receiver, each at most once. `input` goes to standard input as
    // the process reads it, which is then closed; `executingParameters` are exported as
    // QVINFO_<key>.
    void Launch(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
                const QVariantMap& executingParameters = QVariantMap());
    void Terminate();
    // Lets a task without a receiver run to its end alone; it is reaped and then goes.
    static void Detach(std::unique_ptr<AsyncNSTask> task);

    // -1 when the launch failed; the exit status, or the signal that ended the process.
    int TerminationStatus() const { return mTerminationStatus; }
    // 0 before the launch and after the end.
    qint64 ProcessIdentifier() const;

    // Quitting: every group still running or being stopped gets SIGTERM, its leader up to
    // `grace` seconds to end, then SIGKILL; every leader is reaped before this returns.
    // Main thread.
    static void TerminateAll(double grace);

    // The environment a process gets in `scope`: the engine's own without inherited QVVAR_,
    // QVINFO_, QVPARAM_ and DYLD_ names, QVINSTANCE, and the included variables (never a
    // password variable) as QVVAR_<name> (blanks as "_"), or <name> for ENV_<name>, their
    // values together held to 102,400 bytes.
    static QProcessEnvironment EnvironmentFor(const VariableInstanceInformation& scope,
                                              const QStringList& includedVariables);
    // QVINFO_<key> for each executing parameter and QVPARAM_<key> for each execution parameter;
    // neither counts against the variables' budget.
    static void AddParameters(QProcessEnvironment& environment, const QVariantMap& executingParameters,
                              const QVariantMap& executionParameters);
    // Opens the window for the next report of left-out variables at once (tests).
    static void ResetExcludedReportForTesting();
    // ENV_PWD as `scope` sees it (a leading "~" expanded) when it names a folder, else "/".
    static QString WorkingDirectoryFor(const VariableInstanceInformation& scope);

    class Process;

private:
    // QVINSTANCE and the included variables, as names and values, in the order they are set.
    static std::vector<std::pair<QString, QString>> VariableEntries(const VariableInstanceInformation& scope,
                                                                    const QStringList& includedVariables);
    void Finish(int status, QByteArray output, QByteArray error);
    static std::vector<std::unique_ptr<AsyncNSTask>>& Detached();

    AsyncNSTaskInterface* mReceiver;
    std::weak_ptr<AsyncNSTaskProtocol> mDelegate;
    std::function<void(const QByteArray&)> mOutputChunkHandler;
    uint64_t mFailedLaunchReport = 0;
    bool mMergeStdErr = false;
    bool mLogStdErr = false;
    bool mDetached = false;
    QStringList mIncludedVariables;
    QVariantMap mExecutionParameters;
    QMap<QString, QString> mEnvironmentValues;
    std::unique_ptr<TempScriptHolder> mHolder;
    std::unique_ptr<Process> mProcess;
    int mTerminationStatus = -1;
    // Cleared when the object goes, so that a queued report finds nothing to report to.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
