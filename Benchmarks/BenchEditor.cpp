// The editor on a generated macro file of 10,000 macros (make-macro-file.py, 10 actions each).
//
// Start: the editor program from its start until its window is mapped, as the X server reports
// it to another client watching the root window, beside the bare peer (BareMacroFile --tree: a
// plain Qt Widgets program reading the same file with libplist into a QTreeView of the names),
// started and watched the same way. Goal: at most 1.2 times the peer. Both run on a private X
// server without a window manager, so nothing else decides when a window maps; the editor is set
// to leave the engine alone, so its own start is what is measured (it launches the engine only
// after its window is up, as a separate process).
//
// New Window: from the request (the editor's bus method NewWindow, the File menu's command) until
// the second window is mapped, as the X server reports it to another client watching the root
// window, beside the bare peer (BareMacroFile --splitter: a plain Qt program showing three
// QListViews in a QSplitter over the same names, which opens one more such window for each line
// on its standard input), asked and watched the same way. Goal: at most 2 times the peer.
//
// Save: SaveAllMacros's part on the main thread (goal 250 ms) and until the file is written (goal
// 1 s), beside the peer writing the same tree with libplist's binary writer in a process of its
// own (BareMacroFile --write).
//
// Needs a session bus of its own: run it as `dbus-run-session -- Benchmarks/BenchEditor`.
#include "BenchGeneratedHome.h"
#include "BenchSupport.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "App/QVEditorBusService.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/Platform.h"
#include "PrivateXServer.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{

// The generated file, kept in a temporary folder for the program's life.
const QString& GeneratedFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        QProcess generator;
        generator.start(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"),
                                                    QStringLiteral("10000"), QStringLiteral("--actions"),
                                                    QStringLiteral("10")});
        if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
            qFatal("The macro file generator failed: %s", generator.readAllStandardError().constData());
        return out;
    }();
    return path;
}

QByteArray GeneratedBytes()
{
    QFile file(GeneratedFile());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The generated macro file cannot be read");
    return file.readAll();
}

// Puts the generated file where the editor reads its macro file (an editor that quit saved its
// own copy there).
bool PlaceMacroFile()
{
    const QString target = MMacroPreferenceFile::MacroFilePath();
    QFile::remove(target);
    return QFile::copy(GeneratedFile(), target);
}

const QString& Display()
{
    static const QString display = TestSupport::PrivateXServer::Display(false);
    return display;
}

// Watches the root window of the private server for windows being mapped.
class MapWatcher
{
public:
    MapWatcher()
    {
        mConnection = xcb_connect(Display().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(mConnection, mRoot, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(mConnection);
        mReady = true;
    }
    ~MapWatcher() { xcb_disconnect(mConnection); }
    explicit operator bool() const { return mReady; }

    // Waits for a top-level window of at least 100 by 100 to be mapped; false after `seconds`.
    bool WaitForMappedWindow(double seconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < seconds * 1000)
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
            {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (mapped && IsBig(window))
                    return true;
            }
            if (xcb_connection_has_error(mConnection))
                return false;
            pollfd descriptor{xcb_get_file_descriptor(mConnection), POLLIN, 0};
            ::poll(&descriptor, 1, 100);
        }
        return false;
    }

    // Forgets what was mapped before.
    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
            std::free(event);
    }

private:
    bool IsBig(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
        const bool big = geometry && geometry->width >= 100 && geometry->height >= 100;
        std::free(geometry);
        return big;
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = 0;
    bool mReady = false;
};

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Times `program` from its start until its window maps, then ends it (outside the time).
void StartToWindowMapped(benchmark::State& state, const QString& program, const QStringList& arguments,
                         bool placeFile)
{
    if (Display().isEmpty())
    {
        state.SkipWithError(qPrintable(QStringLiteral("no private X server: ") +
                                       TestSupport::PrivateXServer::Problem()));
        return;
    }
    MapWatcher watcher;
    if (!watcher)
    {
        state.SkipWithError("cannot watch the private X server");
        return;
    }
    for (auto _ : state)
    {
        if (placeFile && !PlaceMacroFile())
        {
            state.SkipWithError("cannot place the macro file");
            return;
        }
        watcher.Drain();
        QProcess process;
        process.setProcessEnvironment(ProgramEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        const bool mapped = watcher.WaitForMappedWindow(60);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        process.terminate();
        if (!process.waitForFinished(60000))
        {
            process.kill();
            process.waitForFinished(10000);
        }
        if (!mapped)
        {
            state.SkipWithError("no window was mapped");
            return;
        }
    }
}

void EditorStartToWindowMapped(benchmark::State& state)
{
    if (!QDBusConnection::sessionBus().isConnected())
    {
        state.SkipWithError("needs a session bus: run under dbus-run-session");
        return;
    }
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    StartToWindowMapped(state, QStringLiteral(QV_EDITOR_PROGRAM), {QStringLiteral("--desktop=x11")}, true);
}

void BareTreeStartToWindowMapped(benchmark::State& state)
{
    StartToWindowMapped(state, QStringLiteral(QV_BARE_MACRO_FILE), {QStringLiteral("--tree"), GeneratedFile()},
                        false);
}

// Starts `program`, waits for its first window, then times `ask` (one more window asked for) until
// that window maps; ends the program after the last iteration.
void NewWindowMapped(benchmark::State& state, QProcess& process, const QString& program, const QStringList& arguments,
                     const std::function<bool()>& ask)
{
    if (Display().isEmpty())
    {
        state.SkipWithError(qPrintable(QStringLiteral("no private X server: ") +
                                       TestSupport::PrivateXServer::Problem()));
        return;
    }
    MapWatcher watcher;
    if (!watcher)
    {
        state.SkipWithError("cannot watch the private X server");
        return;
    }
    process.setProcessEnvironment(ProgramEnvironment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    watcher.Drain();
    process.start(program, arguments);
    const bool first = watcher.WaitForMappedWindow(60);
    const auto stop = [&] {
        process.terminate();
        if (!process.waitForFinished(60000))
        {
            process.kill();
            process.waitForFinished(10000);
        }
    };
    if (!first)
    {
        stop();
        state.SkipWithError("the first window was never mapped");
        return;
    }
    for (auto _ : state)
    {
        watcher.Drain();
        QElapsedTimer timer;
        timer.start();
        if (!ask())
        {
            state.SkipWithError("the request could not be made");
            break;
        }
        const bool mapped = watcher.WaitForMappedWindow(60);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!mapped)
        {
            state.SkipWithError("no new window was mapped");
            break;
        }
    }
    stop();
}

void EditorNewWindowMapped(benchmark::State& state)
{
    if (!QDBusConnection::sessionBus().isConnected())
    {
        state.SkipWithError("needs a session bus: run under dbus-run-session");
        return;
    }
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    // One window at the start, as a first launch has.
    QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
    if (!PlaceMacroFile())
    {
        state.SkipWithError("cannot place the macro file");
        return;
    }
    QProcess editor;
    NewWindowMapped(state, editor, QStringLiteral(QV_EDITOR_PROGRAM), {QStringLiteral("--desktop=x11")}, [] {
        // Asked without waiting for the answer: the window is watched for, not the reply.
        QDBusMessage call =
            QDBusMessage::createMethodCall(kEditorBusName, kEditorBusPath, kEditorBusInterface, QStringLiteral("NewWindow"));
        call << QVariantMap();
        return QDBusConnection::sessionBus().send(call);
    });
    QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
}

void BareSplitterNewWindowMapped(benchmark::State& state)
{
    QProcess peer;
    NewWindowMapped(state, peer, QStringLiteral(QV_BARE_MACRO_FILE), {QStringLiteral("--splitter"), GeneratedFile()},
                    [&peer] { return peer.write("\n") == 1 && peer.waitForBytesWritten(10000); });
}

// The editor's model of the generated file, loaded as the editor loads it at start-up.
class EditorModel
{
public:
    EditorModel()
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroPreferenceFile::ResetEditorForTesting();
        PlaceMacroFile();
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        MMacroPreferenceFile::InitialLoadAllMacros();
        MMacroPreferenceFile::WaitForSavesToFinish();
    }
    ~EditorModel()
    {
        MMacroPreferenceFile::WaitForSavesToFinish();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        MMacroPreferenceFile::ResetEditorForTesting();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

private:
    std::unique_ptr<MMacroDomain> mDomain;
};

// range(0): 0 the main thread's part only (the file is written outside the time), 1 until the
// file is written.
void SaveAllMacros(benchmark::State& state)
{
    EditorModel model;
    size_t macros = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro*) { ++macros; });
    for (auto _ : state)
    {
        MMacroPreferenceFile::SaveAllMacros();
        if (state.range(0) == 0)
            state.PauseTiming();
        MMacroPreferenceFile::WaitForSavesToFinish();
        if (state.range(0) == 0)
            state.ResumeTiming();
    }
    state.counters["macros"] = double(macros);
    state.counters["bytes"] = double(MMacroPreferenceFile::SavedData().size());
}

// Where the main thread's part goes: range(0) 0 building the root dictionary from the model, 1
// encoding it.
void SaveAllMacrosPart(benchmark::State& state)
{
    EditorModel model;
    const QVariant root = MMacroDomain::Get()->GetPropertyList();
    for (auto _ : state)
    {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(MMacroDomain::Get()->GetPropertyList());
        else
            benchmark::DoNotOptimize(PlistToData(root));
    }
}

// One save's queued part (encoding, the previous day's revision, the macro file and the sync
// copy), the main thread's part outside the time.
void SaveWithRevisionAndSyncCopy(benchmark::State& state)
{
    EditorModel model;
    QTemporaryDir folder;
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, folder.filePath(QStringLiteral("Macros.qvsync")));
    for (auto _ : state)
    {
        state.PauseTiming();
        // A day since the last save: this save keeps that day's revision.
        MMacroDomain::Get()->SetSavedDate(QStringLiteral("2000_01_01"));
        MMacroPreferenceFile::SaveAllMacros();
        state.ResumeTiming();
        MMacroPreferenceFile::WaitForSavesToFinish();
    }
    QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
    state.counters["bytes"] = double(MMacroPreferenceFile::SavedData().size());
}

// A bare python3 writing the same bytes to three files, each made durable, in a process of its
// own; it reports the time of the writes alone.
void ThreeFileWritePeer(benchmark::State& state)
{
    QByteArray bytes;
    {
        EditorModel model;
        bytes = MMacroPreferenceFile::SavedData();
    }
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.plist"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    {
        state.SkipWithError("the bytes could not be written");
        return;
    }
    file.close();
    static const char kPeer[] = R"PY(
import os, sys, time
data = open(sys.argv[1], "rb").read()
start = time.perf_counter()
for name in ("a", "b", "c"):
    path = os.path.join(sys.argv[2], name)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(path + ".tmp", path)
print((time.perf_counter() - start) * 1000)
)PY";
    for (auto _ : state)
    {
        QProcess peer;
        peer.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kPeer), source, folder.path()});
        double milliseconds = 0;
        if (!peer.waitForFinished(120000) || peer.exitCode() != 0 ||
            std::sscanf(peer.readAllStandardOutput().constData(), "%lf", &milliseconds) != 1)
        {
            state.SkipWithError("the peer failed");
            return;
        }
        state.SetIterationTime(milliseconds / 1e3);
    }
    state.counters["bytes"] = double(bytes.size());
}

// libplist writing the parsed generated file in binary, in a process of its own.
void LibplistBinaryWritePeer(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state)
    {
        QProcess peer;
        peer.start(QStringLiteral(QV_BARE_MACRO_FILE),
                   {QStringLiteral("--write"), GeneratedFile(), folder.filePath(QStringLiteral("out.plist"))});
        double milliseconds = 0;
        if (!peer.waitForFinished(600000) || peer.exitCode() != 0 ||
            std::sscanf(peer.readAllStandardOutput().constData(), "%lf", &milliseconds) != 1)
        {
            state.SkipWithError("the peer failed");
            return;
        }
        state.SetIterationTime(milliseconds / 1e3);
    }
}
} // namespace

BENCHMARK(EditorStartToWindowMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTreeStartToWindowMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorNewWindowMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSplitterNewWindowMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAllMacros)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAllMacrosPart)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveWithRevisionAndSyncCopy)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeFileWritePeer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistBinaryWritePeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The editor the benchmark starts reads and writes its files here, as this process does.
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    TestSupport::PrivateXServer::Stop();
    return result;
}
