// What a loaded macro file costs in resident memory, as the process itself sees it
// (/proc/self/status): a generated file of 10,000 macros (10 actions each) loaded through the
// engine's path (read from the macro file's place, parsed, the domain loaded, the parsed tree
// dropped), then reloaded once and four more times. Goals: at most 100 MB resident after the
// load, and after five reloads within 10% of after one. "searched" is after one search, once
// every macro keeps its search record. The figures are counters in MB; the
// time is incidental. The program points HOME and the XDG folders into a temporary folder
// before anything resolves them, so the user's own files are never touched (QV_MAKE_MACRO_FILE
// names the generator when it is not in the shared tools folder beside the source tree).
#include <cstdlib>

#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchGeneratedHome.h"
#include "BenchSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSearchRecords.h"
#include "Platform/XDispatchQueue.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearcher.h"

namespace
{


// A field of /proc/self/status in MB; 0 when unreadable.
double StatusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// What the allocator has handed out: against the resident size, it shows how much of the heap
// is free but kept.
double HeapInUseMB()
{
    return double(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024.0 * 1024.0);
}

// Also waits for the parsed tree, which a reload frees away from the main thread.
void Reload()
{
    MMacroPreferenceFile::LoadOrReloadAllMacros();
    // The replaced model is freed, and the search records made, while the engine idles.
    while (MMacroSearchRecords::IsBuilding())
        QCoreApplication::sendPostedEvents();
    MMacroPreferenceFile::WaitForReleasedFilesForTesting();
    // What the engine does a second after the last reload.
    Platform::ReturnFreedMemory();
}

void MacroFileMemory(benchmark::State& state)
{
    const QString path = MMacroPreferenceFile::MacroFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int status =
        QProcess::execute(QStringLiteral("python3"),
                          {QVMacroFileGeneratorPath(), path, QStringLiteral("--macros"), QStringLiteral("10000"),
                           QStringLiteral("--actions"), QStringLiteral("10")});
    if (status != 0)
    {
        state.SkipWithError("could not generate the macro file");
        return;
    }
    TTriggerManagerDomain::CreateTriggerManagers();
    MMacroGroup::ResetActivationStateForTesting();
    {
        MMacroDomain domain;
        for (auto _ : state)
        {
            state.counters["before_MB"] = StatusMB("VmRSS");
            state.counters["before_heap_MB"] = HeapInUseMB();
            Reload();
            state.counters["loaded_MB"] = StatusMB("VmRSS");
            state.counters["loaded_peak_MB"] = StatusMB("VmHWM");
            state.counters["loaded_heap_MB"] = HeapInUseMB();
            // Every macro keeps its search record after the first search.
            StringSearcher searcher(QStringLiteral("\"alpha bravo\" g:4 -kilo"));
            MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro)
                                          { macro->MatchesTextSearch(searcher); });
            state.counters["searched_MB"] = StatusMB("VmRSS");
            state.counters["searched_heap_MB"] = HeapInUseMB();
            Reload();
            state.counters["reload1_MB"] = StatusMB("VmRSS");
            for (int i = 0; i < 4; ++i)
                Reload();
            state.counters["reload5_MB"] = StatusMB("VmRSS");
            state.counters["reload5_heap_MB"] = HeapInUseMB();
            state.counters["peak_MB"] = StatusMB("VmHWM");
        }
    }
    TTriggerManagerDomain::Terminate();
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(MacroFileMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Before any thread starts and before the folders are first resolved.
    static QTemporaryDir root;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        const QString folder = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        setenv(name, QFile::encodeName(folder).constData(), 1);
    }
    return QVBenchmarkMain(argc, argv);
}
