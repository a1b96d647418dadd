#include "Actions/Sources/AsyncNSTask.h"

#include <algorithm>
#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr qsizetype kEnvironmentBudget = 102400;
const QString kTooLarge = QStringLiteral("Too Large For Environment");
constexpr double kKillDelay = 2.0;

bool InheritedNameToDrop(const QString& name)
{
    return name.startsWith(QLatin1String("DYLD_")) || name.startsWith(QLatin1String("QVVAR_")) ||
           name.startsWith(QLatin1String("QVINFO_")) || name.startsWith(QLatin1String("QVPARAM_"));
}

// A process that was told to stop: its group gets SIGTERM now and SIGKILL later unless it has
// ended by then. The QProcess stays alive (unreaped) until it ends, so its group id cannot be
// taken by another process in the meantime.
void StopAndReap(std::unique_ptr<QProcess> owned)
{
    QProcess* process = owned.release();
    process->disconnect();
    if (process->state() == QProcess::NotRunning)
    {
        process->deleteLater();
        return;
    }
    const qint64 pid = process->processId();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (pid > 0)
        ::kill(-pid_t(pid), SIGTERM);
    QPointer<QProcess> watched(process);
    Platform::Clock::Get().After(kKillDelay,
                                 [watched, pid]
                                 {
                                     if (watched && watched->state() != QProcess::NotRunning && pid > 0)
                                         ::kill(-pid_t(pid), SIGKILL);
                                 });
}
} // namespace

const QStringList& AsyncNSTask::IncludeAllVariables()
{
    static const QStringList all{QStringLiteral("9999")};
    return all;
}

AsyncNSTask::AsyncNSTask(AsyncNSTaskInterface* receiver) : mReceiver(receiver) {}

AsyncNSTask::~AsyncNSTask()
{
    *mAlive = false;
    Terminate();
}

void AsyncNSTask::SetTempScriptHolder(std::unique_ptr<TempScriptHolder> holder)
{
    mHolder = std::move(holder);
}

qint64 AsyncNSTask::ProcessIdentifier() const
{
    return mProcess ? mProcess->processId() : 0;
}

QProcessEnvironment AsyncNSTask::EnvironmentFor(const VariableInstanceInformation& scope,
                                                const QStringList& includedVariables)
{
    QProcessEnvironment environment = Platform::EngineEnvironment::ProcessEnvironment();
    for (const QString& name : environment.keys())
        if (InheritedNameToDrop(name))
            environment.remove(name);
    environment.insert(QStringLiteral("QVINSTANCE"), scope.Export());
    if (includedVariables.isEmpty())
        return environment;

    const bool all = includedVariables == IncludeAllVariables();
    struct Entry
    {
        QString name;
        QString value;
        qsizetype length;
    };
    std::vector<Entry> entries;
    qsizetype total = 0;
    for (const QString& variable : QVVariables::List(scope, QVVariables::IncludeLocalVariables::Yes))
    {
        // Passwords never leave the engine, whatever the list says.
        if (QVVariables::IsPasswordVariable(variable))
            continue;
        if (!all && !includedVariables.contains(variable, Qt::CaseInsensitive))
            continue;
        const std::optional<QString> value =
            QVVariables::GetEither(scope, variable, QVVariables::ConcealPasswords::Yes,
                                   QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No);
        if (!value || value->isEmpty())
            continue;
        QString name =
            variable.startsWith(QLatin1String("ENV_"))
                ? variable.mid(4)
                : QStringLiteral("QVVAR_") + QString(variable).replace(QLatin1Char(' '), QLatin1Char('_'));
        const qsizetype length = value->toUtf8().size();
        total += length;
        entries.push_back(Entry{std::move(name), *value, length});
    }
    if (total > kEnvironmentBudget)
    {
        // The largest values give way first, so that as few variables as possible lose theirs.
        std::vector<Entry*> bySize;
        for (Entry& entry : entries)
            bySize.push_back(&entry);
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const Entry* a, const Entry* b) { return a->length > b->length; });
        for (Entry* entry : bySize)
        {
            if (total <= kEnvironmentBudget)
                break;
            if (entry->length <= kTooLarge.size())
            {
                QVLog(
                    "always", "%@",
                    QStringLiteral("So many variables that environment is too large even if each is small"));
                break;
            }
            QVLog("always",
                  "Variable “%@” excluded from environment to ensure the environment is not too large",
                  entry->name);
            total += kTooLarge.size() - entry->length;
            entry->value = kTooLarge;
            entry->length = kTooLarge.size();
        }
    }
    for (const Entry& entry : entries)
        environment.insert(entry.name, entry.value);
    return environment;
}

QString AsyncNSTask::WorkingDirectoryFor(const VariableInstanceInformation& scope)
{
    QString folder =
        QVVariables::GetEither(scope, QStringLiteral("ENV_PWD"), QVVariables::ConcealPasswords::Yes,
                               QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No)
            .value_or(QString());
    if (folder.startsWith(QLatin1Char('~')))
        folder = QDir::homePath() + folder.mid(1);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QStringLiteral("/");
}

void AsyncNSTask::Launch(const QString& program, const QStringList& arguments)
{
    QVAssertMainThread();
    QVAssertText(!mProcess, "!i_task");
    if (mProcess)
        return;
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    QVLog("XTask", "%@", QStringLiteral("AsyncNSTask launch"));
    QVLog("XTask", "AsyncNSTask command %@ %@", program, arguments.join(QLatin1Char(' ')));

    mProcess = std::make_unique<QProcess>();
    QProcess& process = *mProcess;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(EnvironmentFor(scope, mIncludedVariables));
    process.setWorkingDirectory(WorkingDirectoryFor(scope));
    process.setProcessChannelMode(mMergeStdErr ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that stopping the script stops what it started too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    QObject::connect(&process, &QProcess::finished,
                     [this](int exitCode, QProcess::ExitStatus)
                     {
                         mTerminationStatus = exitCode;
                         QVLog("XTask", "AsyncNSTask terminated with status %d", exitCode);
                         Finish();
                     });
    QObject::connect(&process, &QProcess::errorOccurred,
                     [this, program, arguments](QProcess::ProcessError error)
                     {
                         if (error != QProcess::FailedToStart)
                             return;
                         QVLog("display", "Launch Task %@ %@ failed with exception %@", program,
                               arguments.join(QLatin1Char(' ')),
                               mProcess ? mProcess->errorString() : QString());
                         mTerminationStatus = -1;
                         // Reported on a later turn, never from inside the caller's Launch.
                         Platform::RunOnMainThread(
                             [this, alive = std::weak_ptr<bool>(mAlive)]
                             {
                                 if (const auto live = alive.lock(); live && *live)
                                     Finish();
                             });
                     });
    process.start();
}

void AsyncNSTask::Finish()
{
    if (!mProcess)
        return;
    QByteArray output = mProcess->readAllStandardOutput();
    QByteArray error = mMergeStdErr ? QByteArray() : mProcess->readAllStandardError();
    // The signal that called us is still running in the QProcess: hand it over to the loop.
    QProcess* process = mProcess.release();
    process->disconnect();
    process->deleteLater();
    mHolder.reset();
    AsyncNSTaskInterface* receiver = std::exchange(mReceiver, nullptr);
    if (receiver)
        receiver->FinishedWithData(*this, output, error); // may destroy this
}

void AsyncNSTask::Terminate()
{
    mReceiver = nullptr;
    if (mProcess)
        StopAndReap(std::move(mProcess));
    mHolder.reset();
}
