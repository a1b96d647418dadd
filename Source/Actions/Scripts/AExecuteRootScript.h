// The base of every action that runs a script as a child process: the subclass gives the command
// line, this class runs it through "/bin/sh -c", sends standard input, exports variables and
// parameters through the environment, waits for the process and hands its output to the result
// display or reports its failure. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Actions/Sources/AsyncNSTask.h"

class InsertText;
class TempScriptHolder;

class AExecuteRootScript : public HBaseAction, public AsyncNSTaskInterface
{
public:
    ~AExecuteRootScript() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) override;

    virtual void DisplayResults(const QByteArray& output, const QByteArray& error, int status,
                                const std::optional<QString>& results);
    virtual QString GetScriptTypeName() const = 0;
    virtual QString GetLongScriptDisplayName() const = 0;
    // The script file and the command line that runs it; null when there is nothing to run.
    virtual std::unique_ptr<TempScriptHolder> GetTempScriptHolder() = 0;
    virtual QString CleanScriptErrorOfTempPath(const QString& error) const { return error; }
    virtual bool StripTrailingLineFeed() const { return false; }
    virtual bool TrimResults() const = 0;
    virtual bool IncludeStdErr() const = 0;
    virtual const ::DisplayResults::Data& DisplayData() const = 0;
    virtual std::optional<QString> GetExecutionStdinText() const { return std::nullopt; }
    virtual std::optional<QVariantMap> GetExecutionParameters() const { return std::nullopt; }
    virtual QStringList GetIncludedVariables() const = 0;
    // The program this kind needs when this system has none ("AppleScript"...), else null: a run
    // then fails with "<program> is not available on this system".
    virtual const char* UnavailableRunner() const { return nullptr; }

    // The process's pid while it runs, 0 otherwise (for tests that stop it from outside).
    qint64 RunningProcessIdentifier() const { return mTask ? mTask->ProcessIdentifier() : 0; }

protected:
    AExecuteRootScript();
    // A copy starts idle: no task, no data, no pending display.
    AExecuteRootScript(const AExecuteRootScript& other);
    // For a kind that runs its script without a process: what the process would have given,
    // processed at the next poll as a finished task's results are.
    void ScriptFinished(const QByteArray& output, const QByteArray& error, int status);
    // Resets the results before a run; false when the kind's runner is missing (the action
    // has then failed).
    bool PrepareRun();
    // Editor: the defaults of a new script or shortcut action. Its input starts as "Nothing",
    // which the editor then previews as an empty input.
    void UpdateScriptDefaultValues(ActionTextSource& input, ::DisplayResults::Data& display, bool forNewAction);

private:
    void ProcessResults();
    void DropTask();

    std::unique_ptr<AsyncNSTask> mTask;
    std::optional<QByteArray> mOutput;
    QByteArray mError;
    int32_t mStatus = 0;
    std::unique_ptr<InsertText> mPendingDisplay;
    bool mAsynchronous = false;
};
