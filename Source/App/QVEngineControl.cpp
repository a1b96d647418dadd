#include "App/QVEngineControl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "Defines/QVPreferences.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/QVAppDetails.h"
#include "Platform/Clock.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Processes.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kEngineControlProgramName = QStringLiteral("quavrel-engine");
const QLatin1String kDeletedSuffix(" (deleted)");
constexpr int kQuitPolls = 2000;
constexpr int kQuietPolls = 500;
constexpr uint64_t kAllFourModifiers = 0x1E0000;

std::function<bool(qint64)> gProcessFilter;

// The program file of a process, as the kernel names it; empty when it cannot be read (another
// user's process, or one that has gone).
QString KernelProgramPath(qint64 processIdentifier)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(processIdentifier));
}

QString WithoutDeleted(QString path)
{
    if (path.endsWith(kDeletedSuffix))
        path.chop(kDeletedSuffix.size());
    return path;
}

// The session bus a process was started on, from its environment (read up to a bound: the
// file is the process's, not ours); empty when it has none or it cannot be read.
QByteArray SessionBusOf(qint64 processIdentifier)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(processIdentifier));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    constexpr qint64 kLongestEnvironment = qint64(1) << 20;
    const QByteArray environment = file.read(kLongestEnvironment);
    for (const QByteArray& entry : environment.split('\0'))
        if (entry.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            return entry.mid(int(sizeof("DBUS_SESSION_BUS_ADDRESS=")) - 1);
    return QByteArray();
}

bool OwnedByThisUser(qint64 processIdentifier)
{
    struct stat info{};
    if (::stat(QStringLiteral("/proc/%1").arg(processIdentifier).toLocal8Bit().constData(), &info) != 0)
        return false;
    return info.st_uid == ::getuid();
}

// Still the same engine: alive, ours, and still running a program named quavrel-engine.
bool StillTheEngine(qint64 processIdentifier)
{
    if (!Platform::ProcessIsAlive(processIdentifier, Platform::ProcessOwner::ThisUser) ||
        !OwnedByThisUser(processIdentifier))
        return false;
    return QFileInfo(WithoutDeleted(KernelProgramPath(processIdentifier))).fileName() == kEngineControlProgramName;
}

bool IsEditorsEngine(const QVEngineControl::RunningEngine& engine, const QString& enginePath,
                     const QVAppDetails::OpaqueAppDetails& ours)
{
    // The kernel names programs by their real paths.
    const QString canonical = QFileInfo(enginePath).canonicalFilePath();
    if (engine.programPath != enginePath && engine.programPath != canonical)
        return false;
    // A null record (size 0, time below 1) says nothing about our engine.
    if (ours.size == 0 && ours.modificationDate < 1.0)
        return false;
    const std::optional<QVAppDetails::OpaqueAppDetails> theirs = QVAppDetails::ReadExported(engine.processIdentifier);
    if (!theirs)
        return false;
    return theirs->size == ours.size && std::abs(theirs->modificationDate - ours.modificationDate) < 3.5011993e-7;
}

QString Describe(const QVEngineControl::RunningEngine& engine)
{
    return QStringLiteral("%1 (%2)").arg(engine.programPath).arg(engine.processIdentifier);
}

void QuitEngine(const QVEngineControl::RunningEngine& engine)
{
    QVLog("always", "Quit old engine %@", Describe(engine));
    const pid_t pid = pid_t(engine.processIdentifier);
    if (!StillTheEngine(engine.processIdentifier))
        return;
    ::kill(pid, SIGTERM);
    int polls = 0;
    while (polls < kQuitPolls && Platform::ProcessIsAlive(engine.processIdentifier, Platform::ProcessOwner::ThisUser))
    {
        QVLog("engine", "Wait for engine to quit %@ (%d)", Describe(engine), int(engine.processIdentifier));
        Platform::Clock::Get().Sleep(0.001);
        ++polls;
    }
    if (polls >= kQuietPolls)
        QVLog("always", "Waited %f seconds for engine to quit", double(polls + 1) / 1000.0);
    // The identifier may belong to another program by now: only an engine is killed.
    if (StillTheEngine(engine.processIdentifier))
        ::kill(pid, SIGKILL);
}
} // namespace

void QVEngineControl::SetProcessFilterForTesting(std::function<bool(qint64)> filter)
{
    gProcessFilter = std::move(filter);
}

std::vector<QVEngineControl::RunningEngine> QVEngineControl::RunningEngines()
{
    std::vector<RunningEngine> engines;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::vector<qint64> identifiers;
    for (const QString& entry : entries)
    {
        bool number = false;
        const qint64 identifier = entry.toLongLong(&number);
        if (number && identifier > 1 && identifier != qint64(::getpid()))
            identifiers.push_back(identifier);
    }
    std::sort(identifiers.begin(), identifiers.end());
    const QByteArray ourBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const qint64 identifier : identifiers)
    {
        if (gProcessFilter && !gProcessFilter(identifier))
            continue;
        if (!OwnedByThisUser(identifier))
            continue;
        const QString path = WithoutDeleted(KernelProgramPath(identifier));
        if (QFileInfo(path).fileName() != kEngineControlProgramName)
            continue;
        // The user's running applications are those of this session: an engine on another
        // session bus (another login, a test's private session) is not this editor's to quit.
        if (!ourBus.isEmpty() && SessionBusOf(identifier) != ourBus)
            continue;
        engines.push_back({identifier, path});
    }
    return engines;
}

bool QVEngineControl::KillEngines(bool force)
{
    const bool leaveAlone = QVPreferences::Get(QVPreferences::kLeaveEngineAloneID);
    if (!force && leaveAlone)
    {
        QVLog("display", "Leaving Engine Alone");
        return true;
    }
    if (leaveAlone)
        QVLog("display", "Want to leave engine alone, but quitting it anyway");
    bool alreadyRunning = false;
    const QString enginePath = ApplicationURLs::GetEngineBundlePath();
    if (enginePath.isEmpty())
        QVAssertFailed("enginePath");
    const QVAppDetails::OpaqueAppDetails ours = QVAppDetails::ReadProgram(enginePath);
    for (const RunningEngine& engine : RunningEngines())
    {
        if (!force && IsEditorsEngine(engine, enginePath, ours))
        {
            alreadyRunning = true;
            QVLog("always", "Engine is already running");
            continue;
        }
        QuitEngine(engine);
    }
    return alreadyRunning;
}

bool QVEngineControl::LaunchEngine()
{
    const QString enginePath = ApplicationURLs::GetEngineBundlePath();
    if (enginePath.isEmpty())
    {
        QVAssertFailed("enginePath");
        return false;
    }
    QProcess engine;
    engine.setProgram(enginePath);
    // The editor's own environment (SHLVL already gone); its -platform argument is its own.
    engine.setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    engine.setStandardInputFile(QProcess::nullDevice());
    engine.setStandardOutputFile(QProcess::nullDevice());
    engine.setStandardErrorFile(QProcess::nullDevice());
    qint64 processIdentifier = 0;
    if (!engine.startDetached(&processIdentifier))
    {
        QVLog("always", "QVApplication::LaunchEngine error %@", engine.errorString());
        return false;
    }
    QVLog("display", "Launch Engine");
    return true;
}

bool QVEngineControl::AllFourModifiersHeld(uint64_t flags)
{
    return (flags & kAllFourModifiers) == kAllFourModifiers;
}

bool QVEngineControl::ProgramPathMoved(const QString& kernelPath)
{
    return kernelPath.isEmpty() || kernelPath.endsWith(kDeletedSuffix) || !QFileInfo::exists(kernelPath);
}

bool QVEngineControl::EditorProgramMoved()
{
    return ProgramPathMoved(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}
