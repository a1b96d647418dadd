#include "Actions/Scripts/AExecuteRootScript.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/InsertText.h"
#include "Platform/Desktop.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Whether a script's output is an image by its leading bytes. Image readers accept too much to
// ask them (some formats have no signature at all), and plain text must stay text.
bool LooksLikeImage(const QByteArray& data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n") || data.startsWith("\xff\xd8\xff") || data.startsWith("GIF87a") ||
           data.startsWith("GIF89a") || data.startsWith(QByteArray("II*\0", 4)) ||
           data.startsWith(QByteArray("MM\0*", 4)) || (data.startsWith("BM") && data.size() > 26) ||
           (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP");
}
} // namespace

AExecuteRootScript::AExecuteRootScript() = default;

AExecuteRootScript::AExecuteRootScript(const AExecuteRootScript& other) : HBaseAction(other), AsyncNSTaskInterface()
{
}

AExecuteRootScript::~AExecuteRootScript()
{
    DropTask();
}

void AExecuteRootScript::DropTask()
{
    if (!mTask)
        return;
    mTask->SetReceiver(nullptr);
    mTask->Terminate();
    mTask.reset();
}

bool AExecuteRootScript::PrepareRun()
{
    mOutput.reset();
    mError.clear();
    mStatus = 0;
    mAsynchronous = false;
    if (const char* runner = UnavailableRunner())
    {
        const QString message = Platform::DesktopNotAvailable(QString::fromLatin1(runner));
        QVLog("always", "%@", message);
        ThisActionFailed(message);
        return false;
    }
    return true;
}

void AExecuteRootScript::ScriptFinished(const QByteArray& output, const QByteArray& error, int status)
{
    mOutput = output;
    mError = error;
    mStatus = status;
}

float AExecuteRootScript::DoAction()
{
    if (!PrepareRun())
        return 0;
    try
    {
        std::unique_ptr<TempScriptHolder> holder = GetTempScriptHolder();
        const std::optional<QString> command = holder ? holder->ShellCommand() : std::nullopt;
        QVLog("XTask", "Execute Shell Command “%@”", command.value_or(QString()));
        if (!command)
            throw XException(QStringLiteral("theCommandStr"), __FILE__, __LINE__);
        mAsynchronous = DisplayData().GetKind() == kDisplayResultsAsynchronously;
        // An asynchronous script reports to nobody: the process goes on alone and is reaped.
        auto task = std::make_unique<AsyncNSTask>(mAsynchronous ? nullptr : this);
        task->SetMergeStdErr(IncludeStdErr());
        task->SetExecutionParameters(GetExecutionParameters().value_or(QVariantMap()));
        task->SetIncludedVariables(GetIncludedVariables());
        // The script's path follows as $0, for a command line that names it that way.
        QStringList arguments{QStringLiteral("-c"), *command};
        if (holder->Path())
            arguments << *holder->Path();
        if (holder->IsReadByShell() && holder->Path())
            arguments = QStringList{*holder->Path()};
        task->SetTempScriptHolder(std::move(holder));
        task->Launch(QStringLiteral("/bin/sh"), arguments,
                     GetExecutionStdinText().value_or(QString()).toUtf8(),
                     HExecuteActionListManager::GetExecutingParameters());
        if (mAsynchronous)
            AsyncNSTask::Detach(std::move(task));
        else
            mTask = std::move(task);
        return 10;
    }
    catch (...)
    {
        const QString message = QVFormat("Execute %@ Exception", GetScriptTypeName());
        mOutput = message.toUtf8();
        mError.clear();
        mStatus = 1;
        XErrorBeep("%@", message);
        DropTask();
        mAsynchronous = false;
        return 0;
    }
}

void AExecuteRootScript::FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error)
{
    mOutput = output;
    mError = error;
    mStatus = task.TerminationStatus();
    task.SetReceiver(nullptr);
    mTask.reset(); // allowed inside the report
    // The executor's next tick sees this action complete; it need not wait for its time.
    HExecuteActionListManager::TickSoon();
}

bool AExecuteRootScript::IsActionCompleted()
{
    if (mAsynchronous)
        return true;
    if (mOutput)
    {
        ProcessResults();
        mOutput.reset();
    }
    if (mPendingDisplay)
    {
        if (!mPendingDisplay->IsActionCompleted())
            return false;
        mPendingDisplay.reset();
    }
    return !mTask;
}

void AExecuteRootScript::ActionAborted()
{
    DropTask();
    mPendingDisplay.reset();
    mOutput.reset();
}

void AExecuteRootScript::ProcessResults()
{
    QByteArray data = *mOutput;
    if (StripTrailingLineFeed() && data.endsWith('\n'))
        data.chop(1);
    QString text = qvr::qvr_stringWithData(data);
    if (TrimResults())
        text = text.trimmed();
    DisplayResults(*mOutput, mError, mStatus, text);
}

void AExecuteRootScript::DisplayResults(const QByteArray& output, const QByteArray& error, int status,
                                        const std::optional<QString>& results)
{
    QVLog("XTask", "data is %@ error is %@ terminationStatus is %d results is %@", QString::fromUtf8(output),
          QString::fromUtf8(error), status, results.value_or(QString()));
    const bool failed = status != 0;
    if (!(failed && EffectiveStopOnFailure()))
    {
        const ::DisplayResults::Data& display = DisplayData();
        const DisplayResultsKind kind = display.GetKind();
        QString displayError;
        std::optional<QVImage> image;
        if (display.KindCouldBeImage() && LooksLikeImage(output))
            image = QVImage::FromEncodedData(output);
        if (image)
            display.DisplayResults(*image, &displayError);
        else
        {
            const QString text = results.value_or(QString());
            if (!text.isEmpty() || kind == kDisplayResultsVariable || kind == kDisplayResultsClipboard ||
                kind == kDisplayResultsFile)
            {
                const QString title = QVFormat(qvr::localized(QStringLiteral("qvExecuteBaseScriptResultsTitle")),
                                               GetScriptTypeName(), GetLongScriptDisplayName());
                mPendingDisplay = ::DisplayResults::Display(
                    kind, HExecutorInterface::Get().SafeGetThisExecutionGroup(),
                    VariableInstanceInformation::FromCurrent(), display.GetVariable(), display.GetClipboardTarget(),
                    display.GetSaveToPath(), title, text, &displayError);
            }
        }
        if (!displayError.isEmpty())
            ThisActionFailed(displayError);
        if (!failed)
            return;
    }
    // Error texts end in a line feed more often than not: the full stop before it goes too.
    QString cleaned = CleanScriptErrorOfTempPath(qvr::qvr_stringWithData(error)).trimmed();
    if (cleaned.endsWith(QLatin1Char('.')))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        ThisActionFailed(QVFormat("Task failed with status %d", status));
    else
        ThisActionFailed(QVFormat("%@ failed with script error: %@", GetActionTitle(), cleaned.trimmed()));
}

void AExecuteRootScript::UpdateScriptDefaultValues(ActionTextSource& input, ::DisplayResults::Data& display,
                                                   bool forNewAction)
{
    UpdateActionUID();
    input.UpdateClipboardReference(forNewAction);
    display.UpdateToDefaultValues(forNewAction);
    if (forNewAction)
        input = ActionTextSource(ActionTextSourceType::kNothing);
    // Set after the replacement, so that a reset action previews its "Nothing" as well.
    input.SetAllowNothing(true);
}
