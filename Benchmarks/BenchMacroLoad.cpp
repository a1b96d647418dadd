// Loading a generated macro file of 10,000 macros (10 actions each) through the macro domain's
// reload, against bare libplist parsing of the same bytes; and writing it back, against libplist
// writing the same tree. Goals: our parse at most 0.6 of libplist's, the whole reload at most
// libplist's parse alone, our write at most half of libplist's. A file this large is parsed by
// several threads, so the reload is also measured with the CPU time of all of them. The file is written into a temporary
// folder when the program starts (QV_MAKE_MACRO_FILE names the generator when it is not in the
// shared tools folder beside the source tree).
#include <cstdlib>

#include <plist/plist.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchLibplist.h"
#include "BenchSupport.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

namespace
{

QString GeneratorPath()
{
    if (const char* path = std::getenv("QV_MAKE_MACRO_FILE"); path && *path)
        return QString::fromLocal8Bit(path);
    return QStringLiteral(QV_SOURCE_PREFIX "../shared/tools/make-macro-file.py");
}

const QByteArray& MacroFileBytes()
{
    static const QByteArray bytes = [] {
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("Quavrel Macros.plist"));
        QProcess generator;
        generator.start(QStringLiteral("python3"), {GeneratorPath(), out, QStringLiteral("--macros"),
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

void DomainReload(benchmark::State& state)
{
    const QByteArray& bytes = MacroFileBytes();
    TTriggerManagerDomain::CreateTriggerManagers();
    MMacroGroup::ResetActivationStateForTesting();
    {
        MMacroDomain domain;
        for (auto _ : state)
            MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        size_t macros = 0;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro*) { ++macros; });
        state.counters["macros"] = double(macros);
    }
    TTriggerManagerDomain::Terminate();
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

BENCHMARK(DomainReload)->Unit(benchmark::kMillisecond);
// The same, its CPU time counted over every thread: the parse's, and the free of the parsed tree.
BENCHMARK(DomainReload)->Name("DomainReloadAllThreads")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleParseOnly)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(DomainLoadParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
