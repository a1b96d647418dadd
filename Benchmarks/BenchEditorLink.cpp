// A quavrel://m= link opened with `gio open`, as another program or a web page opens it, until
// the running editor has selected the macro (its log says so), beside the same link handed by
// `gio open` to a bare program (BareLinkHandler, C, links nothing of ours) that only takes the
// name out of it, writes it to a file and exits. Goal: at most 1.5 times the peer. The editor runs
// on a private X server, leaving the engine alone; each link selects the other of two macros, so
// every iteration is a real change of selection.
//
// Needs a session bus of its own: run it as `dbus-run-session -- Benchmarks/BenchEditorLink`.
#include "BenchSupport.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroPreferenceFile.h"
#include "PrivateXServer.h"
#include "XCAF/XErrorHandler.h"
#include "QVBuiltPaths.h"

namespace
{
const char kWriteMacros[] = R"PY(
import plistlib, sys
def macro(uid, name):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": int(uid[-2:], 16), "Title": name, "Text": ""}]}
root = {"MacroGroups": [{"UID": "0E1D7A11-0000-4000-8000-000000000031", "Name": "Global Macro Group",
                         "CreationDate": 788000000.0, "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000000D3",
                         "Macros": [macro("0E1D7A11-0000-4000-8000-0000000000A1", "Link One"),
                                    macro("0E1D7A11-0000-4000-8000-0000000000A2", "Link Two")]}],
        "FavoriteActions": [], "MacroDefaultsVersion": 102, "MacroPreferencesVersion": 102,
        "PreferenceSavedDate": "2026_12_01", "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F031",
        "Version": "1.0"}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

const QString kLinks[] = {QStringLiteral("quavrel://m=Link%20One"), QStringLiteral("quavrel://m=Link%20Two")};

QProcessEnvironment ProgramEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

bool Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The desktop's handler of quavrel: links: an entry in the data folder, chosen with gio mime.
bool ChooseHandler(const QString& id, const QString& exec, const QProcessEnvironment& environment)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
    QDir().mkpath(folder);
    QFile entry(folder + u'/' + id);
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Link handler\nExec=%1 %u\n"
                               "MimeType=x-scheme-handler/quavrel;\n")
                    .arg(exec)
                    .toUtf8());
    entry.close();
    return Run(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("x-scheme-handler/quavrel"), id},
               environment);
}

qsizetype CountInEditorLog(const QString& text)
{
    XErrorHandler::Flush();
    QFile log(LogsFolderPath() + QStringLiteral("/Editor.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return log.readAll().count(text.toUtf8());
}

// Polls every millisecond: the editor and the peer are other processes that say nothing else.
template <typename Done>
bool WaitFor(Done done, double seconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!done())
    {
        if (waited.elapsed() > seconds * 1000)
            return false;
        ::usleep(1000);
    }
    return true;
}

void EditorSelectsTheLinkedMacro(benchmark::State& state)
{
    if (!QDBusConnection::sessionBus().isConnected())
    {
        state.SkipWithError("needs a session bus: run under dbus-run-session");
        return;
    }
    const QString display = TestSupport::PrivateXServer::Display(true);
    if (display.isEmpty())
    {
        state.SkipWithError("no private X server");
        return;
    }
    const QProcessEnvironment environment = ProgramEnvironment(display);
    QProcess writer;
    writer.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kWriteMacros),
                                             MMacroPreferenceFile::MacroFilePath()});
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    QVPreferences::Set(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                   QStringLiteral("Debug")},
                       "MacrosWindow");
    if (!writer.waitForFinished(30000) || writer.exitCode() != 0 ||
        !ChooseHandler(QStringLiteral("quavrel-bench-editor.desktop"),
                       QString::fromUtf8(QV_EDITOR_PROGRAM) + QStringLiteral(" --open-url"), environment))
    {
        state.SkipWithError("the macro file or the handler could not be set up");
        return;
    }
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.setStandardErrorFile(QProcess::nullDevice());
    editor.start(QString::fromUtf8(QV_EDITOR_PROGRAM), {QStringLiteral("--desktop=x11")});
    if (!WaitFor([] { return CountInEditorLog(QStringLiteral("Quavrel Editor started")) > 0; }, 30))
    {
        state.SkipWithError("the editor did not start");
        return;
    }
    int next = 0;
    for (auto _ : state)
    {
        const QString selected = QStringLiteral("0E1D7A11-0000-4000-8000-0000000000A%1: selected").arg(next + 1);
        const qsizetype before = CountInEditorLog(selected);
        QElapsedTimer timer;
        timer.start();
        const bool handed = Run(QStringLiteral("gio"), {QStringLiteral("open"), kLinks[next]}, environment);
        const bool done = handed && WaitFor([&] { return CountInEditorLog(selected) > before; }, 20);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!done)
        {
            state.SkipWithError("the editor did not select the macro");
            break;
        }
        next = 1 - next;
    }
    editor.terminate();
    if (!editor.waitForFinished(10000))
        editor.kill();
}

void BareHandlerTakesTheLink(benchmark::State& state)
{
    const QString display = TestSupport::PrivateXServer::Display(true);
    QProcessEnvironment environment = ProgramEnvironment(display);
    const QString output = QDir::tempPath() + QStringLiteral("/bare-link-output.txt");
    environment.insert(QStringLiteral("BARE_LINK_OUTPUT"), output);
    if (!ChooseHandler(QStringLiteral("quavrel-bench-bare.desktop"), QString::fromUtf8(QV_BARE_LINK_HANDLER),
                       environment))
    {
        state.SkipWithError("the handler could not be set up");
        return;
    }
    const QByteArray names[] = {"Link One\n", "Link Two\n"};
    int next = 0;
    for (auto _ : state)
    {
        QFile::remove(output);
        QElapsedTimer timer;
        timer.start();
        const bool handed = Run(QStringLiteral("gio"), {QStringLiteral("open"), kLinks[next]}, environment);
        const bool done = handed && WaitFor(
                                        [&] {
                                            QFile file(output);
                                            return file.open(QIODevice::ReadOnly) && file.readAll() == names[next];
                                        },
                                        20);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!done)
        {
            state.SkipWithError("the bare handler did not take the link");
            break;
        }
        next = 1 - next;
    }
}
} // namespace

BENCHMARK(EditorSelectsTheLinkedMacro)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BareHandlerTakesTheLink)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The editor and the peer read and write their files here, as this process does.
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    TestSupport::PrivateXServer::Stop();
    return result;
}
