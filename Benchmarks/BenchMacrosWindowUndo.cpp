// The editor's whole-file undo on the generated file of 10,000 macros, loaded as the editor loads
// its macro file, with a Macros window open off screen.
//
// CommitToFileReplaced: one macro renamed and committed with an undo title, the deferred save
// forced at once, until the save queue has replaced the macro file. Peer: a bare process of its
// own (this program started again, default settings) that parsed the same file with libplist and
// writes that tree with libplist's binary writer into a temporary file, synced and renamed over
// the file ("LibplistWritePeer"). Goal: within 1.2 times the peer.
// UndoToListsRebuilt: one Undo, from the snapshot written back as the macro file through the
// model reloaded from it to the window's lists rebuilt (the Redo that restores the state for the
// next round is not timed). Peer: the bare process reading the file, parsing it with libplist,
// writing it back in binary and renaming it over the file ("LibplistReadWritePeer"). Goal:
// within 2 times the peer.
#include "BenchEditorMain.h"
#include "BenchGeneratedHome.h"
#include "BenchSupport.h"
#include "BenchMacrosWindowWorld.h"

#include <plist/plist.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
QTemporaryDir& UndoBenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

const QString& UndoBenchGenerated()
{
    static const QString path = [] {
        const QString out = UndoBenchFolder().filePath(QStringLiteral("generated.plist"));
        if (QProcess::execute(QStringLiteral("python3"),
                              {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"), QStringLiteral("10000")}) != 0)
            qFatal("The macro file generator failed");
        return out;
    }();
    return path;
}

double UndoBenchMilliseconds(const timespec& a, const timespec& b)
{
    return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

// The peer's write: the tree in binary into a temporary file beside `path`, synced, renamed over it.
bool UndoBenchPeerWrite(plist_t root, const char* path)
{
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    const std::string temporary = std::string(path) + ".peer";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool written = fd >= 0 && ::write(fd, out, length) == ssize_t(length) && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    plist_to_bin_free(out);
    return written && ::rename(temporary.c_str(), path) == 0;
}

QByteArray UndoBenchRead(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child's part, in this program started again: "write" parses once, then times one write;
// "readwrite" times one round of reading, parsing and writing. Prints it, in ms. One round each:
// libplist 2.2's binary writer takes half a minute over this file.
constexpr int kUndoBenchPeerRounds = 1;

int RunUndoBenchPeer(const char* mode, const char* path)
{
    double best = 1e9;
    if (std::strcmp(mode, "write") == 0)
    {
        const QByteArray bytes = UndoBenchRead(path);
        plist_t root = nullptr;
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
        if (!root)
            return 1;
        for (int round = 0; round < kUndoBenchPeerRounds; ++round)
        {
            timespec start, end;
            clock_gettime(CLOCK_MONOTONIC, &start);
            if (!UndoBenchPeerWrite(root, path))
                return 1;
            clock_gettime(CLOCK_MONOTONIC, &end);
            best = std::min(best, UndoBenchMilliseconds(start, end));
        }
        plist_free(root);
    }
    else
    {
        for (int round = 0; round < kUndoBenchPeerRounds; ++round)
        {
            timespec start, end;
            clock_gettime(CLOCK_MONOTONIC, &start);
            const QByteArray bytes = UndoBenchRead(path);
            plist_t root = nullptr;
            plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
            if (!root || !UndoBenchPeerWrite(root, path))
                return 1;
            plist_free(root);
            clock_gettime(CLOCK_MONOTONIC, &end);
            best = std::min(best, UndoBenchMilliseconds(start, end));
        }
    }
    std::printf("%f\n", best);
    return 0;
}

// The editor's model loaded from the generated file as its macro file, and one Macros window.
struct UndoBench
{
    UndoBench()
    {
        InstallMacrosWindowWorld();
        MMacroPreferenceFile::ResetEditorForTesting();
        MacrosWindowUndo::ResetForTesting();
        QFile::remove(MMacroPreferenceFile::MacroFilePath());
        if (!QFile::copy(UndoBenchGenerated(), MMacroPreferenceFile::MacroFilePath()))
            qFatal("The generated file cannot be put in place");
        domain = std::make_unique<MMacroDomain>();
        MMacroPreferenceFile::InitialLoadAllMacros();
        MMacroPreferenceFile::WaitForSavesToFinish();
        MMacroDomain::DoForEveryMacro([this](MMacroGroup*, MMacro* each) {
            if (!macro)
                macro = each;
        });
        MacrosWindowInterface::Start();
    }
    ~UndoBench()
    {
        MacrosWindowInterface::ApplicationWillTerminate();
        MMacroPreferenceFile::WaitForSavesToFinish();
        MacrosWindowUndo::ResetForTesting();
        domain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
    }
    bool Ready() const { return macro && MacrosWindowInterface::Window(); }

    // A rename committed as a detail editor commits it, then saved at once.
    void CommitAndSave(const QString& name)
    {
        macro->SetName(name);
        MacrosWindowInterface::NoteChange(QStringLiteral("Rename"),
                                          MacrosWindowChange(kMacrosWindowChangeMacrosChanged, nullptr, macro));
        MacrosWindowUndo::SaveAllMacrosIfNecessary();
        MMacroPreferenceFile::WaitForSavesToFinish();
    }

    std::unique_ptr<MMacroDomain> domain;
    MMacro* macro = nullptr;
};

void CommitToFileReplaced(benchmark::State& state)
{
    UndoBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("the model or the window did not load");
        return;
    }
    int round = 0;
    for (auto _ : state)
        bench.CommitAndSave(QStringLiteral("Renamed %1").arg(++round));
    state.counters["file_MB"] = double(QFile(MMacroPreferenceFile::MacroFilePath()).size()) / 1e6;
}

void UndoToListsRebuilt(benchmark::State& state)
{
    UndoBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("the model or the window did not load");
        return;
    }
    bench.CommitAndSave(QStringLiteral("Renamed"));
    for (auto _ : state)
    {
        MacrosWindowUndo::Undo();
        state.PauseTiming();
        MacrosWindowUndo::Redo();
        state.ResumeTiming();
    }
}

void UndoBenchPeer(benchmark::State& state, const char* mode)
{
    // The peer works on a copy of its own, so the editor's file stays as it was.
    const QString copy = UndoBenchFolder().filePath(QStringLiteral("peer.plist"));
    for (auto _ : state)
    {
        QFile::remove(copy);
        QFile::copy(UndoBenchGenerated(), copy);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--undo-bench-peer"), QString::fromLatin1(mode), copy});
        double best = 0;
        if (!child.waitForFinished(300000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf", &best) != 1)
        {
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(best / 1e3);
    }
}

void LibplistWritePeer(benchmark::State& state)
{
    UndoBenchPeer(state, "write");
}

void LibplistReadWritePeer(benchmark::State& state)
{
    UndoBenchPeer(state, "readwrite");
}
} // namespace

BENCHMARK(CommitToFileReplaced)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LibplistWritePeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoToListsRebuilt)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LibplistReadWritePeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The peer: nothing of ours set up, default settings.
    if (argc == 4 && std::strcmp(argv[1], "--undo-bench-peer") == 0)
        return RunUndoBenchPeer(argv[2], argv[3]);
    QVBenchmarkHome home;
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
