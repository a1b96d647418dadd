#include "StartEngine.h"

#include <algorithm>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVPreferences.h"
#include "Engine/QVEngineBusService.h"
#include "LogTestSupport.h"
#include "OtherSession.h"
#include "Macros/MMacroPreferenceFile.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace TestSupport
{

::testing::AssertionResult PrepareEngineStart(const TestMacroFile& file, const QString& debug)
{
    const QString path = MMacroPreferenceFile::MacroFilePath();
    if (file.root.isValid())
    {
        if (auto written = PlistWriteFile(file.root, path); !written)
            return ::testing::AssertionFailure() << "the macro file was not written: " << written.error().toStdString();
    }
    else
    {
        const QString source = file.path.isEmpty() ? Fixture(file.fixture) : file.path;
        QFile fixture(source);
        if (!fixture.open(QIODevice::ReadOnly) || !WriteFile(path, fixture.readAll()))
            return ::testing::AssertionFailure() << "the file " << source.toStdString() << " was not copied";
    }
    // The start and stop steps too: a kept log then says where an engine that did not quit stood.
    QVPreferences::Set(
        QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEngineDomain), QStringLiteral("Debug")},
        debug == QLatin1String("all") || debug.split(u' ').contains(QLatin1String("EngineServices"))
            ? debug
            : debug + QStringLiteral(" EngineServices"));
    return ::testing::AssertionSuccess();
}

QProcessEnvironment EngineStartEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
    // The desktop is the one the test chooses, whatever the test itself was started under.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QUAVREL_DESKTOP"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

::testing::AssertionResult StartEngineOnX11(EngineOnX11& engine, const TestMacroFile& file, const QString& debug)
{
    if (engine.mProcess.state() != QProcess::NotRunning)
        return ::testing::AssertionFailure() << "the engine is running already";
    if (!PrivateBus())
        return ::testing::AssertionFailure() << "no private session bus";
    engine.mDisplay = PrivateXServer::Display(engine.mWindowManager);
    if (engine.mDisplay.isEmpty())
        return ::testing::AssertionFailure() << "no private X server: " << PrivateXServer::Problem().toStdString();
    if (auto prepared = PrepareEngineStart(file, debug); !prepared)
        return prepared;
    QProcessEnvironment environment = EngineStartEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), engine.mDisplay);
    environment.insert(engine.mEnvironment);
    engine.mProcess.setProcessEnvironment(environment);
    engine.mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    // A test waiting for the engine's next line would otherwise only say that the line never came.
    QObject::connect(&engine.mProcess, &QProcess::finished, &engine.mProcess,
                     [](int code, QProcess::ExitStatus status)
                     {
                         if (status == QProcess::CrashExit && code != SIGKILL && code != SIGTERM)
                             ADD_FAILURE() << "the engine crashed (signal " << code << ")";
                     });
    engine.mProcess.start(engine.mProgram.isEmpty() ? EngineProgram() : engine.mProgram, {QStringLiteral("--desktop=x11")});
    if (!engine.mProcess.waitForStarted(10000))
        return ::testing::AssertionFailure() << "the engine did not start: " << engine.mProcess.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EngineOnX11::WaitUntilLaunched(double seconds)
{
    const QString launched = QStringLiteral("Quavrel Engine started (pid %1)").arg(mProcess.processId());
    const bool done = RunMainLoopUntil(
        [&] { return mProcess.state() != QProcess::Running || LogLines().contains(launched); }, seconds);
    if (mProcess.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the engine ended during launch (exit code " << mProcess.exitCode()
                                             << ")";
    if (!done)
        return ::testing::AssertionFailure() << "the engine did not finish launching within " << seconds << " s";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WaitUntilEngineServes(const QProcess& engine, double seconds)
{
    RunMainLoopUntil(
        [&] { return engine.state() == QProcess::NotRunning || QVEngineBusService::OtherEngineIsRunning(); },
        seconds);
    if (engine.state() == QProcess::NotRunning)
        return ::testing::AssertionFailure() << "the engine ended (status " << engine.exitCode() << ") before it served";
    if (!QVEngineBusService::OtherEngineIsRunning())
        return ::testing::AssertionFailure() << "no engine answered on the bus within " << seconds << " s";
    return ::testing::AssertionSuccess();
}

namespace
{

// What each thread of a process is doing, as the kernel tells: its name, state, the system call
// it is in and where it waits. Enough to tell a thread stuck in poll from one waiting on a lock
// or on the disk, when a program does not quit.
QString ThreadStates(qint64 pid)
{
    const auto read = [](const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(512)).trimmed() : QStringLiteral("?");
    };
    QString states;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        const QString task = tasks + u'/' + tid;
        const QString stat = read(task + QStringLiteral("/stat"));
        const qsizetype close = stat.lastIndexOf(u')');
        states += QStringLiteral("\n  %1 %2 state %3 syscall %4 wchan %5")
                      .arg(tid, read(task + QStringLiteral("/comm")), close >= 0 ? stat.mid(close + 2, 1) : stat,
                           read(task + QStringLiteral("/syscall")).section(u' ', 0, 0),
                           read(task + QStringLiteral("/wchan")));
    }
    return states;
}

// SIGTERM, then SIGKILL if the program has not ended 20 s later.
::testing::AssertionResult QuitStartedProgram(QProcess& process, const char* program)
{
    if (process.state() == QProcess::NotRunning)
        return ::testing::AssertionSuccess();
    process.terminate();
    if (RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 20))
        return ::testing::AssertionSuccess();
    const QString states = ThreadStates(process.processId());
    process.kill();
    process.waitForFinished(5000);
    return ::testing::AssertionFailure() << "the " << program << " did not quit when asked; its threads:"
                                         << states.toStdString();
}

} // namespace

::testing::AssertionResult EngineOnX11::Quit()
{
    return QuitStartedProgram(mProcess, "engine");
}

EngineOnX11::~EngineOnX11()
{
    (void)Quit();
}

::testing::AssertionResult StartEditorOnX11(EditorOnX11& editor, const TestMacroFile& file, const QString& debug)
{
    if (editor.mProcess.state() != QProcess::NotRunning)
        return ::testing::AssertionFailure() << "the editor is running already";
    if (!PrivateBus())
        return ::testing::AssertionFailure() << "no private session bus";
    editor.mDisplay = PrivateXServer::Display(true);
    if (editor.mDisplay.isEmpty())
        return ::testing::AssertionFailure() << "no private X server: " << PrivateXServer::Problem().toStdString();
    // In a session of its own, the files and settings are the session's, copied when it started.
    if (!editor.mInSession)
    {
        if (auto prepared = PrepareEngineStart(file); !prepared)
            return prepared;
        QVPreferences::Set(
            QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain), QStringLiteral("Debug")},
            debug);
    }
    QProcessEnvironment environment = EngineStartEnvironment();
    // A user's session names no Qt platform: the editor picks its own, and the engine it
    // launches inherits none.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), editor.mDisplay);
    environment.insert(editor.mEnvironment);
    editor.mStartedEnvironment = environment;
    // The log folder's place below the state folder, in the editor's state folder.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    editor.mLogFolder = environment.value(QStringLiteral("XDG_STATE_HOME"), state) + u'/' +
                        QDir(state).relativeFilePath(QFileInfo(LogFilePath()).absolutePath());
    editor.mLogStart = editor.EditorLog().size();
    editor.mEngineLogStart = editor.EngineLog().size();
    editor.mProcess.setProcessEnvironment(environment);
    editor.mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.mProcess.start(EditorProgram(), {QStringLiteral("--desktop=x11")});
    if (!editor.mProcess.waitForStarted(10000))
        return ::testing::AssertionFailure() << "the editor did not start: " << editor.mProcess.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EditorOnX11::WaitUntilLaunched(double seconds)
{
    const QString launched = QStringLiteral("Quavrel Editor started (pid %1)").arg(mProcess.processId());
    const bool done = RunMainLoopUntil(
        [&] { return mProcess.state() != QProcess::Running || EditorLog().mid(mLogStart).contains(launched); }, seconds);
    if (mProcess.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the editor ended during launch (exit code " << mProcess.exitCode()
                                             << ")";
    if (!done)
        return ::testing::AssertionFailure() << "the editor did not finish launching within " << seconds << " s";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EditorOnX11::WaitForEngine(qint64& processIdentifier, double seconds)
{
    static const QString kStarted = QStringLiteral("Quavrel Engine started (pid ");
    processIdentifier = 0;
    RunMainLoopUntil(
        [&] {
            for (const QString& line : EngineLog().mid(mEngineLogStart))
                if (line.startsWith(kStarted))
                {
                    processIdentifier = line.mid(kStarted.size()).chopped(1).toLongLong();
                    return true;
                }
            return false;
        },
        seconds);
    if (processIdentifier == 0)
        return ::testing::AssertionFailure() << "no engine finished launching within " << seconds << " s";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EditorOnX11::Quit()
{
    return QuitStartedProgram(mProcess, "editor");
}

EditorOnX11::~EditorOnX11()
{
    (void)Quit();
    if (mInSession)
        QuitEnginesOnBus(mStartedEnvironment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toUtf8());
    else
        QuitEnginesOnThisBus();
}

void EditorOnX11::InSession(const OtherSession& session)
{
    mEnvironment.insert(session.Environment());
    mInSession = true;
}

QStringList EditorOnX11::EditorLog() const
{
    return LogLinesOf(mLogFolder + QStringLiteral("/Editor.log"));
}

QStringList EditorOnX11::EngineLog() const
{
    return LogLinesOf(mLogFolder + QStringLiteral("/Engine.log"));
}

namespace
{
// The session bus a process was started on; empty when it cannot be read. The environment is
// the other process's, so only a bounded part of it is read.
QByteArray SessionBusOfProcess(const QString& processFolder)
{
    QFile file(processFolder + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QByteArray kKey = QByteArrayLiteral("DBUS_SESSION_BUS_ADDRESS=");
    for (const QByteArray& entry : file.read(1 << 20).split('\0'))
        if (entry.startsWith(kKey))
            return entry.mid(kKey.size());
    return {};
}

bool IsEngineOnBus(qint64 processIdentifier, const QByteArray& address)
{
    const QString folder = QStringLiteral("/proc/%1").arg(processIdentifier);
    return QFile::symLinkTarget(folder + QStringLiteral("/exe")) == QFileInfo(EngineProgram()).canonicalFilePath() &&
           SessionBusOfProcess(folder) == address;
}

std::vector<qint64> EnginesOnBus(const QByteArray& address)
{
    std::vector<qint64> engines;
    if (address.isEmpty())
        return engines;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool number = false;
        const qint64 identifier = entry.toLongLong(&number);
        if (number && IsEngineOnBus(identifier, address))
            engines.push_back(identifier);
    }
    return engines;
}
} // namespace

std::vector<qint64> EnginesOnThisBus()
{
    return EnginesOnBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}

void QuitEnginesOnThisBus()
{
    QuitEnginesOnBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}

void QuitEnginesOnBus(const QByteArray& address)
{
    const std::vector<qint64> engines = EnginesOnBus(address);
    for (const qint64 engine : engines)
        ::kill(pid_t(engine), SIGTERM);
    const auto allGone = [&] {
        return std::none_of(engines.begin(), engines.end(),
                            [&](qint64 engine) { return IsEngineOnBus(engine, address); });
    };
    if (RunMainLoopUntil(allGone, 20))
        return;
    // Checked again just before: the identifier may have been taken by another program.
    for (const qint64 engine : engines)
        if (IsEngineOnBus(engine, address))
            ::kill(pid_t(engine), SIGKILL);
}

::testing::AssertionResult EngineRoundTrip(double seconds)
{
    static int serial = 0;
    const QString token = QStringLiteral("round trip %1").arg(++serial);
    bool echoed = false;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& info) {
            echoed = echoed || (info && PlistString(info->value(QStringLiteral("Token"))) == token);
        });
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunication"),
                                          QVariantMap{{QStringLiteral("Token"), token}});
    if (RunMainLoopUntil([&] { return echoed; }, seconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the engine did not echo " << token.toStdString();
}

EngineMacroRuns::EngineMacroRuns()
    : mObserver(BlockNotificationObserver::blockNotificationObserver(
          QStringLiteral("QV_MacroWillExecute"), [this](const std::optional<QVariantMap>& info) {
              mNames << PlistString(info.value_or(QVariantMap()).value(QStringLiteral("Name"))).value_or(QString());
          }))
{
}

::testing::AssertionResult EngineMacroRuns::WaitFor(const QString& name, int count, double seconds)
{
    if (RunMainLoopUntil([&] { return Count(name) >= count; }, seconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the macro " << name.toStdString() << " started " << Count(name)
                                         << " times, not " << count << "; started: "
                                         << mNames.join(QStringLiteral(", ")).toStdString();
}

} // namespace TestSupport
