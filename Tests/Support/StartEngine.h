// The engine program started by a test as a user starts it: on a macro file of the test's, with
// the test's HOME and bus, logging each macro it runs to the test process's log file.
#pragma once

#include <memory>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

class BlockNotificationObserver;

namespace TestSupport
{
class OtherSession;

// The macro file the engine starts on: a file under Tests/Fixtures copied byte for byte, a file
// the test wrote elsewhere (`path`, copied byte for byte), or a property-list root written as the
// editor saves it (the root wins, then the path).
struct TestMacroFile
{
    QString fixture{};
    QVariant root{};
    QString path{};
};

// Puts `file` where the engine reads its macro file and has the engine log, besides what it
// always logs, the categories in `debug` (a blank-separated list). The environment for the engine
// is this process's own, to which callers add what the engine alone should see.
::testing::AssertionResult PrepareEngineStart(const TestMacroFile& file,
                                              const QString& debug = QStringLiteral("HExecuteActionListEntry"));
QProcessEnvironment EngineStartEnvironment();

// How long a program started from cold (the engine, the editor) may take to finish launching.
// On a starved two-core machine (CI) a new process has been seen to wait on the run queue for
// most of a minute before its first line, so the bound only stops a hang: a passing run never
// waits it out.
constexpr double kColdStartSeconds = 150;

// Until an engine answers on the bus, or `engine` has ended.
::testing::AssertionResult WaitUntilEngineServes(const QProcess& engine, double seconds = kColdStartSeconds);

// An engine process a test starts itself, ended when the object goes (SIGTERM, then killed if it
// has not ended within 10 s), so a failed assertion leaves no engine on the test's bus.
struct StartedEngine
{
    QProcess process;
    StartedEngine() = default;
    ~StartedEngine()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    StartedEngine(const StartedEngine&) = delete;
    StartedEngine& operator=(const StartedEngine&) = delete;
};

// An engine run by a test on the desktop of the private X server. It is asked to quit when the
// object goes (and killed if it will not), so a failed assertion leaves no engine holding hot
// keys or listening to the keyboard of the server that later tests of the process share.
class EngineOnX11
{
public:
    EngineOnX11() = default;
    ~EngineOnX11();
    EngineOnX11(const EngineOnX11&) = delete;
    EngineOnX11& operator=(const EngineOnX11&) = delete;

    // Waits for the line the engine logs once launch has finished (its macros are loaded and
    // their triggers registered by then).
    ::testing::AssertionResult WaitUntilLaunched(double seconds = kColdStartSeconds);
    // Asks the engine to quit (SIGTERM, as a session ends) and waits for it.
    ::testing::AssertionResult Quit();

    QProcess& Process() { return mProcess; }
    // Before the start: the private X server without a window manager (started afresh when one
    // runs), so the desktop's own fallbacks are what the engine uses.
    void WithoutWindowManager() { mWindowManager = false; }
    // Before the start: a variable the engine alone sees (a private system bus's address).
    void AddEnvironment(const QString& name, const QString& value) { mEnvironment.insert(name, value); }
    // The display the engine runs on (":N").
    const QString& Display() const { return mDisplay; }
    // Before the start: the engine program to run instead of the built one (a copy installed
    // into an application folder).
    void UseProgram(const QString& program) { mProgram = program; }

private:
    friend ::testing::AssertionResult StartEngineOnX11(EngineOnX11&, const TestMacroFile&, const QString&);
    QProcess mProcess;
    QString mDisplay;
    bool mWindowManager = true;
    QProcessEnvironment mEnvironment;
    QString mProgram;
};

// Starts the engine program with --desktop=x11 on the test process's private X server, with
// openbox managing its windows, and on its private session bus: the server's DISPLAY is given to
// the engine alone. Tests first declare the server (QV_PRIVATE_X_SERVER(display, true)) and the
// bus (QV_REQUIRE_PRIVATE_BUS()), which skip where those cannot run.
::testing::AssertionResult StartEngineOnX11(EngineOnX11& engine, const TestMacroFile& file,
                                            const QString& debug = QStringLiteral("HExecuteActionListEntry"));

// The editor program run by a test on the desktop of the private X server, as a user starts it:
// on the test's HOME and private session bus, without the test's Qt platform, so it shows its
// window there and launches the engine beside it itself. When the object goes, the editor is
// asked to quit (and killed if it will not), and so is every engine of this build on the test's
// bus, which the editor launched detached.
class EditorOnX11
{
public:
    EditorOnX11() = default;
    ~EditorOnX11();
    EditorOnX11(const EditorOnX11&) = delete;
    EditorOnX11& operator=(const EditorOnX11&) = delete;

    // Waits for the line the editor logs (in its own log file, EditorLogLines) once launching has
    // finished (its window is built).
    ::testing::AssertionResult WaitUntilLaunched(double seconds = kColdStartSeconds);
    // Waits for the engine the editor launched to finish its own launch; its process identifier.
    ::testing::AssertionResult WaitForEngine(qint64& processIdentifier, double seconds = kColdStartSeconds);
    // Asks the editor to quit (SIGTERM, as a session ends) and waits for it.
    ::testing::AssertionResult Quit();

    QProcess& Process() { return mProcess; }
    // The environment it was started with: a second start of the editor uses the same one.
    const QProcessEnvironment& Environment() const { return mStartedEnvironment; }
    // Before the start: a variable the editor (and the engine it launches) alone sees.
    void AddEnvironment(const QString& name, const QString& value) { mEnvironment.insert(name, value); }
    // Before the start: the editor runs in `session` (its folders and bus), on the macro file and
    // settings the session holds; the file given to StartEditorOnX11 is not used.
    void InSession(const OtherSession& session);
    const QString& Display() const { return mDisplay; }
    // The lines of the editor's and its engine's log files.
    QStringList EditorLog() const;
    QStringList EngineLog() const;

private:
    friend ::testing::AssertionResult StartEditorOnX11(EditorOnX11&, const TestMacroFile&, const QString&);
    QProcess mProcess;
    QString mDisplay;
    QProcessEnvironment mEnvironment;
    bool mInSession = false;
    QString mLogFolder;
    QProcessEnvironment mStartedEnvironment;
    qsizetype mLogStart = 0;
    qsizetype mEngineLogStart = 0;
};

// Starts the editor program with --desktop=x11 on the private X server with openbox, on the
// private session bus, with `file` as the macro file and the editor logging the categories in
// `debug` besides what it always logs. Tests first declare the server and the bus (and the
// accessibility bus when they read its window).
::testing::AssertionResult StartEditorOnX11(EditorOnX11& editor, const TestMacroFile& file,
                                            const QString& debug = QStringLiteral("display MacrosWindow"));

// The engines of this build running on the test process's session bus, by process identifier.
std::vector<qint64> EnginesOnThisBus();
// Asks each of them to quit (SIGTERM) and kills those that will not.
void QuitEnginesOnThisBus();
// The same for the engines on the bus at `address`.
void QuitEnginesOnBus(const QByteArray& address);

// Has the running engine echo a fresh token over the bus and waits for the echo. The engine
// handles one sender's messages in order, so by then it has handled what this process posted
// before (a reload of its macro file, a request), and what it posted meanwhile has arrived.
::testing::AssertionResult EngineRoundTrip(double seconds = 10);

// The macros the engine says it starts (QV_MacroWillExecute), by name, from the object's
// creation on.
class EngineMacroRuns
{
public:
    EngineMacroRuns();
    int Count(const QString& name) const { return int(mNames.count(name)); }
    const QStringList& Names() const { return mNames; }
    // Waits until the macro `name` has started `count` times in all.
    ::testing::AssertionResult WaitFor(const QString& name, int count = 1, double seconds = 10);

private:
    QStringList mNames;
    std::shared_ptr<BlockNotificationObserver> mObserver;
};

} // namespace TestSupport
