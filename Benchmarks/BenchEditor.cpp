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
// Start to the list drawn: the same start until both the window is mapped and the editor has
// logged its macro list's first paint (its start marks, the Debug category StartTiming, give the
// monotonic clock's readings), beside BareMacroFile --list (the same file read with libplist,
// the 10,000 names in a QListView, which prints when its list's first paint is done). Goal: at
// most 1.5 times the peer. The editor's counters give the shares of loading the file, building
// the lists (spare rows, group list, macro list) and the first paint after the window is shown.
//
// New Window: from the request (the editor's bus method NewWindow, the File menu's command) until
// the second window is mapped, as the X server reports it to another client watching the root
// window (asked once the editor's deferred start-up work, the first save and export, is done),
// beside the bare peer (BareMacroFile --splitter: a plain Qt program showing three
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
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "App/QVEditorBusService.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/Platform.h"
#include "PrivateXServer.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XStartMarks.h"
#include "QVBuiltPaths.h"

namespace
{

// Without the shared generator: 100 groups of 100 macros, each with ten actions, in binary.
bool WriteOwnMacroFile(const QString& path)
{
    QVariantList groups;
    int64_t actionUID = 1;
    for (int g = 0; g < 100; ++g)
    {
        QVariantList macros;
        for (int m = 0; m < 100; ++m)
        {
            QVariantList actions;
            for (int a = 0; a < 10; ++a)
                actions.append(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                           {QStringLiteral("Title"), QStringLiteral("Note %1").arg(a)},
                                           {QStringLiteral("Text"), QStringLiteral("alpha bravo charlie delta")},
                                           {QStringLiteral("ActionUID"), QVariant::fromValue<qlonglong>(actionUID++)}});
            macros.append(QVariantMap{
                {QStringLiteral("Name"), QStringLiteral("Macro %1 of group %2").arg(m).arg(g)},
                {QStringLiteral("UID"), QStringLiteral("B0000000-0000-4000-8000-%1").arg(g * 100 + m, 12, 10, QLatin1Char('0'))},
                {QStringLiteral("Triggers"), QVariantList()},
                {QStringLiteral("Actions"), actions}});
        }
        groups.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Group %1").arg(g)},
                                  {QStringLiteral("UID"), QStringLiteral("A0000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'))},
                                  {QStringLiteral("Macros"), macros}});
    }
    return bool(PlistWriteFile(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, path));
}

// The generated file, kept in a temporary folder for the program's life.
const QString& GeneratedFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        if (!QFileInfo::exists(QVMacroFileGeneratorPath()))
        {
            std::fprintf(stderr, "No macro-file generator at %s: timing the built-in 10,000-macro file, "
                                 "not the generator's (set QV_MAKE_MACRO_FILE)\n",
                         qPrintable(QVMacroFileGeneratorPath()));
            if (!WriteOwnMacroFile(out))
                qFatal("The macro file could not be written");
            return out;
        }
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

// The editor program started: QV_BENCH_EDITOR names another build's (to compare builds).
QString EditorProgram()
{
    const QString named = qEnvironmentVariable("QV_BENCH_EDITOR");
    return named.isEmpty() ? QString::fromUtf8(QV_EDITOR_PROGRAM) : named;
}

// The editor logs its start marks.
void LogStartMarks()
{
    QVPreferences::Set(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                   QStringLiteral("Debug")},
                       QStringLiteral("StartTiming"));
}

QString EditorLogPath()
{
    return LogsFolderPath() + QStringLiteral("/Editor.log");
}

// The editor's start marks logged so far: name to the monotonic clock's microseconds (the last
// of each name).
QHash<QString, uint64_t> StartMarks()
{
    QHash<QString, uint64_t> marks;
    QFile log(EditorLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return marks;
    const QByteArray marker("Start mark ");
    for (const QByteArray& line : log.readAll().split('\n'))
    {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        const QList<QByteArray> words = line.mid(at + marker.size()).trimmed().split(' ');
        if (words.size() == 2)
            marks.insert(QString::fromLatin1(words[0]), words[1].toULongLong());
    }
    return marks;
}

// Waits for the mark `name` in the editor's log, reading it each millisecond; none after `seconds`.
std::optional<uint64_t> WaitForStartMark(const QString& name, double seconds)
{
    QElapsedTimer waited;
    waited.start();
    do
    {
        if (const auto marks = StartMarks(); marks.contains(name))
            return marks.value(name);
        ::poll(nullptr, 0, 1);
    } while (waited.elapsed() < seconds * 1000);
    return std::nullopt;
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
    StartToWindowMapped(state, EditorProgram(), {QStringLiteral("--desktop=x11")}, true);
}

void BareTreeStartToWindowMapped(benchmark::State& state)
{
    StartToWindowMapped(state, QString::fromUtf8(QV_BARE_MACRO_FILE), {QStringLiteral("--tree"), GeneratedFile()},
                        false);
}

void EndProgram(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(60000))
    {
        process.kill();
        process.waitForFinished(10000);
    }
}

// The editor from its start until its window is mapped and its macro list drawn, with the shares
// of its phases as counters (milliseconds, averaged over the iterations).
void EditorStartToListDrawn(benchmark::State& state)
{
    if (!QDBusConnection::sessionBus().isConnected())
    {
        state.SkipWithError("needs a session bus: run under dbus-run-session");
        return;
    }
    if (Display().isEmpty())
    {
        state.SkipWithError("no private X server");
        return;
    }
    MapWatcher watcher;
    if (!watcher)
    {
        state.SkipWithError("cannot watch the private X server");
        return;
    }
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    LogStartMarks();
    const auto span = [](const QHash<QString, uint64_t>& marks, const char* from, const char* to) {
        const QString a = QString::fromLatin1(from), b = QString::fromLatin1(to);
        return marks.contains(a) && marks.contains(b) ? (double(marks.value(b)) - double(marks.value(a))) / 1e3 : 0.0;
    };
    double before = 0, load = 0, lists = 0, rebuild = 0, shown = 0, paint = 0, total = 0;
    for (auto _ : state)
    {
        if (!PlaceMacroFile())
        {
            state.SkipWithError("cannot place the macro file");
            return;
        }
        XErrorHandler::Flush();
        QFile::remove(EditorLogPath());
        watcher.Drain();
        QProcess process;
        process.setProcessEnvironment(ProgramEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        const uint64_t start = XStartMarks::Now();
        process.start(EditorProgram(), {QStringLiteral("--desktop=x11")});
        const bool mapped = watcher.WaitForMappedWindow(60);
        const uint64_t mappedAt = XStartMarks::Now();
        const std::optional<uint64_t> drawn = mapped ? WaitForStartMark(QStringLiteral("listdrawn"), 60) : std::nullopt;
        const uint64_t end = std::max(mappedAt, drawn.value_or(0));
        state.SetIterationTime(double(end - start) / 1e6);
        const QHash<QString, uint64_t> marks = StartMarks();
        EndProgram(process);
        if (!mapped || !drawn)
        {
            state.SkipWithError(!mapped ? "no window was mapped" : "the macro list's first paint was not logged");
            return;
        }
        before += (double(marks.value(QStringLiteral("load"))) - double(start)) / 1e3;
        load += span(marks, "load", "loaded");
        lists += span(marks, "spares", "selection");
        rebuild += span(marks, "selection", "frame");
        shown += span(marks, "frame", "shown");
        paint += span(marks, "shown", "listdrawn");
        total += double(end - start) / 1e3;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["beforeLoad_ms"] = before / n;
    state.counters["load_ms"] = load / n;
    state.counters["sparesAndGroups_ms"] = lists / n;
    state.counters["macroListRebuild_ms"] = rebuild / n;
    state.counters["toShown_ms"] = shown / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["loadShare"] = total > 0 ? load / total : 0;
    state.counters["rebuildShare"] = total > 0 ? (lists + rebuild) / total : 0;
    state.counters["paintShare"] = total > 0 ? paint / total : 0;
}

// The bare list from its start until its window is mapped and it has printed its first paint.
void BareListStartToListDrawn(benchmark::State& state)
{
    if (Display().isEmpty())
    {
        state.SkipWithError("no private X server");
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
        watcher.Drain();
        QProcess process;
        process.setProcessEnvironment(ProgramEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const uint64_t start = XStartMarks::Now();
        process.start(QString::fromUtf8(QV_BARE_MACRO_FILE), {QStringLiteral("--list"), GeneratedFile()});
        const bool mapped = watcher.WaitForMappedWindow(60);
        const uint64_t mappedAt = XStartMarks::Now();
        bool painted = false;
        uint64_t paintedAt = 0;
        if (mapped && (process.canReadLine() || process.waitForReadyRead(60000)))
            paintedAt = process.readLine().trimmed().toULongLong(&painted);
        state.SetIterationTime(double(std::max(mappedAt, paintedAt) - start) / 1e6);
        EndProgram(process);
        if (!mapped || !painted)
        {
            state.SkipWithError(!mapped ? "no window was mapped" : "the peer did not report its paint");
            return;
        }
    }
}

// Starts `program`, waits for its first window, then times `ask` (one more window asked for) until
// that window maps; ends the program after the last iteration.
void NewWindowMapped(benchmark::State& state, QProcess& process, const QString& program, const QStringList& arguments,
                     const std::function<bool()>& ask, const std::function<bool()>& settled = [] { return true; })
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
    if (!first || !settled())
    {
        stop();
        state.SkipWithError(!first ? "the first window was never mapped" : "the program did not settle");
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
    LogStartMarks();
    XErrorHandler::Flush();
    QFile::remove(EditorLogPath());
    // One window at the start, as a first launch has.
    QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
    if (!PlaceMacroFile())
    {
        state.SkipWithError("cannot place the macro file");
        return;
    }
    QProcess editor;
    NewWindowMapped(state, editor, EditorProgram(), {QStringLiteral("--desktop=x11")}, [] {
        // Asked without waiting for the answer: the window is watched for, not the reply.
        QDBusMessage call =
            QDBusMessage::createMethodCall(kEditorBusName, kEditorBusPath, kEditorBusInterface, QStringLiteral("NewWindow"));
        call << QVariantMap();
        return QDBusConnection::sessionBus().send(call);
    }, [] {
        // The first save and export of a file loading changed run once the window is drawn.
        // (A build that logs no marks is asked at once, its start-up work still running.)
        return WaitForStartMark(QStringLiteral("startupworkdone"), 20).has_value() || StartMarks().isEmpty();
    });
    QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
}

void BareSplitterNewWindowMapped(benchmark::State& state)
{
    QProcess peer;
    NewWindowMapped(state, peer, QString::fromUtf8(QV_BARE_MACRO_FILE), {QStringLiteral("--splitter"), GeneratedFile()},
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

// A variant of the macro file in `bytes` that no save has written (another save identifier),
// from this version.
QByteArray UnseenVariant(const QByteArray& bytes, int serial)
{
    QVariantMap root = PlistDictionary(PlistFromData(bytes).value_or(QVariant())).value_or(QVariantMap());
    root.insert(QStringLiteral("PreferenceSaveUUID"),
                QStringLiteral("0E1D7A11-0000-4000-8000-%1").arg(serial, 12, 10, QLatin1Char('0')));
    root.insert(QStringLiteral("Version"), MMacroDomain::GetOurVersion());
    return PlistToData(root, PlistFormat::Binary).value_or(QByteArray());
}

// Another computer's save of the 10k file reaching the editor: from the incoming file the engine
// wrote to the editor's domain reloaded from it (read under the lock, checked, written as the
// macro file, parsed and loaded), the variant made and placed outside the time.
void IncomingChangeToReloadedDomain(benchmark::State& state)
{
    EditorModel model;
    bool reloaded = false;
    MMacroPreferenceFile::EditorHooks hooks;
    hooks.reloadWindows = [&] {
        MMacroPreferenceFile::ReloadAllMacros();
        reloaded = true;
    };
    MMacroPreferenceFile::SetEditorHooks(hooks);
    const QByteArray generated = GeneratedBytes();
    int serial = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const QByteArray incoming = UnseenVariant(generated, ++serial);
        QFile file(MMacroPreferenceFile::SharedIncomingFilePath());
        if (incoming.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(incoming) != incoming.size())
        {
            state.SkipWithError("the incoming file could not be written");
            break;
        }
        file.close();
        MMacroPreferenceFile::WaitForReleasedFilesForTesting();
        reloaded = false;
        state.ResumeTiming();
        MMacroPreferenceFile::ProcessSharingIncomingChange();
        QElapsedTimer waited;
        waited.start();
        while (!reloaded && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
        if (!reloaded)
        {
            state.SkipWithError("the editor never reloaded");
            break;
        }
    }
    MMacroPreferenceFile::WaitForIncomingChangesForTesting();
    MMacroPreferenceFile::SetEditorHooks({});
    size_t macros = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro*) { ++macros; });
    state.counters["macros"] = double(macros);
}

// The engine's reload of the same file, replacing its loaded model.
void EngineReloadPeer(benchmark::State& state)
{
    const QByteArray bytes = UnseenVariant(GeneratedBytes(), 0);
    TTriggerManagerDomain::CreateTriggerManagers();
    {
        MMacroDomain domain;
        MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        for (auto _ : state)
        {
            state.PauseTiming();
            MMacroPreferenceFile::WaitForReleasedFilesForTesting();
            state.ResumeTiming();
            MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        }
        MMacroPreferenceFile::WaitForReleasedFilesForTesting();
    }
    TTriggerManagerDomain::Terminate();
}

// libplist writing the parsed generated file in binary, in a process of its own.
void LibplistBinaryWritePeer(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state)
    {
        QProcess peer;
        peer.start(QString::fromUtf8(QV_BARE_MACRO_FILE),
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
BENCHMARK(EditorStartToListDrawn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListStartToListDrawn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorNewWindowMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSplitterNewWindowMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAllMacros)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAllMacrosPart)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveWithRevisionAndSyncCopy)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeFileWritePeer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(IncomingChangeToReloadedDomain)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineReloadPeer)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistBinaryWritePeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The editor the benchmark starts reads and writes its files here, as this process does.
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    TestSupport::PrivateXServer::Stop();
    return result;
}
