// Loading a generated macro file of 10,000 macros (10 actions each) through the macro domain's
// reload, into an empty domain and replacing a loaded one, against bare libplist parsing of the
// same bytes; and writing it back, against libplist
// writing the same tree. Goals: our parse at most 0.6 of libplist's, the whole reload at most a
// warm libplist parse of the same file in a default process, our write at most half of
// libplist's. The peer runs in a child process of its own with the default allocator
// ("LibplistPeer": its first parse, cold, and its second, warm, each wall and CPU time), since
// this program tunes the allocator as the engine does and that slows libplist down several
// times. With --default-allocator this program leaves the allocator as it is, to see whether
// tuning it still pays. The reload is also measured with the CPU time of all threads. The file
// is written into a temporary folder when the program starts (QV_MAKE_MACRO_FILE names the
// generator when it is not in the shared tools folder beside the source tree).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <plist/plist.h>

#include <QCoreApplication>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchGeneratedHome.h"
#include "BenchLibplist.h"
#include "BenchSupport.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSearchRecords.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

namespace
{


const QByteArray& MacroFileBytes()
{
    static const QByteArray bytes = [] {
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("Quavrel Macros.plist"));
        QProcess generator;
        generator.start(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"),
                                                    QStringLiteral("10000"), QStringLiteral("--actions"),
                                                    QStringLiteral("10")});
        if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
            qFatal("The macro file generator failed: %s", generator.readAllStandardError().constData());
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        return file.readAll();
    }();
    return bytes;
}

// range(0): the parse's threads (0: as the program chooses); range(1): 1 to replace a loaded
// model, 0 to load into an empty one; range(2): 1 to let each reload's parsed file be freed
// outside the time before the next (a reload after an edit), 0 for reloads back to back, where
// each waits for the one before to be freed.
void DomainReload(benchmark::State& state)
{
    const QByteArray& bytes = MacroFileBytes();
    if (state.range(0) > 0)
        XBinaryPropertyList::SetParallelReadForTesting(65536, unsigned(state.range(0)));
    TTriggerManagerDomain::CreateTriggerManagers();
    MMacroGroup::ResetActivationStateForTesting();
    {
        MMacroDomain domain;
        // A reload comes long after the one before, whose parsed file is gone by then: the
        // previous run's is not left to be freed inside this one's time.
        MMacroPreferenceFile::WaitForReleasedFilesForTesting();
        if (state.range(1) != 0)
        {
            // Replacing a loaded model, as every reload but the first does: the old model goes in
            // the reload's time.
            MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
            MMacroPreferenceFile::WaitForReleasedFilesForTesting();
        }
        for (auto _ : state)
        {
            MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
            if (state.range(2) != 0)
            {
                // As in the engine, where the freed pages go back to the system a second after
                // the last reload: the next parse gets its memory afresh.
                state.PauseTiming();
                // The replaced model is freed, and the search records made, while the engine idles.
                while (MMacroSearchRecords::IsBuilding())
                    QCoreApplication::sendPostedEvents();
                MMacroPreferenceFile::WaitForReleasedFilesForTesting();
                Platform::ReturnFreedMemory();
                state.ResumeTiming();
            }
        }
        size_t macros = 0;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro*) { ++macros; });
        state.counters["macros"] = double(macros);
    }
    TTriggerManagerDomain::Terminate();
    XBinaryPropertyList::ResetParallelReadForTesting();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The two halves of the reload: the property-list module's parse and the domain's load of the
// parsed root.
void ModuleParse(benchmark::State& state)
{
    const QByteArray& bytes = MacroFileBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlistFromData(bytes));
}

// The parse alone (the free of the tree left out), by one to eight threads.
void ModuleParseOnly(benchmark::State& state)
{
    const QByteArray& bytes = MacroFileBytes();
    XBinaryPropertyList::SetParallelReadForTesting(65536, unsigned(state.range(0)));
    for (auto _ : state)
    {
        auto value = PlistFromData(bytes);
        state.PauseTiming();
        value = QVFailure(QString());
        state.ResumeTiming();
    }
    XBinaryPropertyList::ResetParallelReadForTesting();
}

void DomainLoadParsed(benchmark::State& state)
{
    const QVariant root = *PlistFromData(MacroFileBytes());
    TTriggerManagerDomain::CreateTriggerManagers();
    {
        MMacroDomain domain;
        for (auto _ : state)
            domain.LoadFromPropertyList(root, std::nullopt);
    }
    TTriggerManagerDomain::Terminate();
}

// The bare peer as it should be measured: in a process of its own with default settings. The
// time is the child's warm parse; its cold parse and both CPU times are counters.
void LibplistPeer(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("peer.plist"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(MacroFileBytes()) != MacroFileBytes().size())
    {
        state.SkipWithError("cannot write the file for the peer");
        return;
    }
    file.close();
    double cold = 0, coldCPU = 0, warmCPU = 0;
    for (auto _ : state)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--libplist-peer"), path});
        double values[4] = {};
        if (!child.waitForFinished(120000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &values[0], &values[1],
                        &values[2], &values[3]) != 4)
        {
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(values[2] / 1e3);
        cold += values[0];
        coldCPU += values[1];
        warmCPU += values[3];
    }
    const double n = double(state.iterations());
    state.counters["cold_ms"] = cold / n;
    state.counters["cold_cpu_ms"] = coldCPU / n;
    state.counters["warm_cpu_ms"] = warmCPU / n;
}

void LibplistParse(benchmark::State& state)
{
    const QByteArray& bytes = MacroFileBytes();
    for (auto _ : state)
    {
        plist_t root = nullptr;
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// Serialising the parsed file: our writer from the variant tree, libplist's from its own.
void ModuleWrite(benchmark::State& state)
{
    const QVariant root = *PlistFromData(MacroFileBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(PlistToData(root));
}

void LibplistWrite(benchmark::State& state)
{
    LibplistBinaryWrite(state, MacroFileBytes());
}

} // namespace

BENCHMARK(DomainReload)->Args({0, 0, 1})->Args({0, 1, 1})->Args({0, 1, 0})->Unit(benchmark::kMillisecond);
// The same, its CPU time counted over every thread: the parse's, and the free of the parsed tree;
// as the program chooses, then with the parse on one thread and on eight.
BENCHMARK(DomainReload)
    ->Name("DomainReloadAllThreads")
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({8, 0, 0})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleParseOnly)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(DomainLoadParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistParse)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--libplist-peer") == 0)
        return RunLibplistPeer(argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "--default-allocator") == 0)
    {
        argv[1] = argv[0];
        return QVBenchmarkMain(argc - 1, argv + 1, false);
    }
    return QVBenchmarkMain(argc, argv);
}
