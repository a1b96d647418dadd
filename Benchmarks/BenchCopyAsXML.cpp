// The Macros window's Copy as XML of 1,000 selected macros (the shared generator's realistic
// mix): each macro's export dictionary (its own group holding only it) collected and written as
// XML property-list text; beside libplist writing the same dictionaries as XML (plist_to_xml of
// the one array), in a process of its own with default settings. Goal: at most 1.5 times the
// peer. The peer's times are replayed as its iterations; the paired benchmark alternates rounds
// of both and reports their medians and ratio.
//
// Run it as `Benchmarks/BenchCopyAsXML`.
#include "BenchGeneratedHome.h"
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <plist/plist.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kBenchMacroCount = 1000;

// The generated file of 1,000 macros, made once in a temporary folder.
const QVariant& TheFile()
{
    static const QVariant root = [] {
        static QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        if (QProcess::execute(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"),
                                                          QString::number(kBenchMacroCount)}) != 0)
            qFatal("The macro file generator failed");
        QFile read(out);
        if (!read.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        return PlistFromData(read.readAll()).value_or(QVariant());
    }();
    return root;
}

struct BenchWindow
{
    MMacroDomain* domain = nullptr;
    MacrosWindowController* window = nullptr;
    MacrosWindowController::MacroControllers selected;
};

// The window with every macro of every group selected.
BenchWindow& Window()
{
    static BenchWindow made = [] {
        BenchWindow bench;
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        TTriggerManagerDomain::CreateTriggerManagers();
        bench.domain = new MMacroDomain;
        bench.domain->LoadFromPropertyList(TheFile(), std::nullopt);
        bench.window = MacrosWindowController::Create({{QStringLiteral("ShowDisabledMacroGroups"), true}});
        if (!bench.window)
            qFatal("The Macros window cannot be made");
        MacrosWindowController::GroupControllers groups;
        for (const auto& row : bench.window->groupControllers())
            if (row->isMacroGroup())
                groups.push_back(row);
        bench.window->setSelectedGroupControllers(groups);
        bench.window->reloadMacros(false);
        QList<ViewListItem*> rows;
        for (const auto& row : bench.window->macroControllers())
            if (!row->isFilteredMacroHolder())
                rows.append(row->macroViewListItem());
        bench.window->macrosViewList()->setSelectedViews(rows);
        bench.selected = bench.window->selectedMacroViewControllersIncludingFiltered();
        if (int(bench.selected.size()) != kBenchMacroCount)
            qFatal("The window does not select 1,000 macros");
        return bench;
    }();
    return made;
}

qsizetype OursOnce()
{
    return Window().window->macrosAsXML(Window().selected).size();
}

double OursMicroseconds()
{
    const auto start = std::chrono::steady_clock::now();
    const qsizetype length = OursOnce();
    const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return length > 0 ? elapsed : -1;
}

// The peer's part, in a process of its own: the array read with libplist once, then `rounds`
// conversions of it to XML, each round's seconds on a line.
int RunPeer(const char* path, int rounds)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_ARRAY || plist_array_get_size(root) != kBenchMacroCount)
        return 1;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &xml, &length);
        benchmark::DoNotOptimize(xml);
        plist_to_xml_free(xml);
        std::printf("%.9f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    plist_free(root);
    return 0;
}

// The same export dictionaries for the peer, written once.
const QString& PeerFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        QVariantList macros;
        for (const auto& row : Window().selected)
            if (const MMacro* macro = row->macro())
                macros.append(macro->GetOwningGroup()->CopyOneMacroToPropertyListForExport(macro));
        const QString out = folder.filePath(QStringLiteral("macros.plist"));
        QFile file(out);
        const QVResult<QByteArray> bytes = PlistToData(macros);
        if (!bytes.ok() || !file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
            qFatal("The dictionaries for the peer cannot be written");
        return out;
    }();
    return path;
}

std::vector<double> PeerSeconds(int rounds)
{
    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer"), PeerFile(), QString::number(rounds)});
    if (!peer.waitForFinished(120000) || peer.exitCode() != 0)
        return {};
    std::vector<double> seconds;
    for (const QByteArray& line : peer.readAllStandardOutput().trimmed().split('\n'))
        seconds.push_back(line.toDouble());
    return seconds;
}
} // namespace

static void BM_CopyAsXMLOurs(benchmark::State& state)
{
    Window();
    for (auto _ : state)
        if (OursOnce() <= 0)
            return state.SkipWithError("Copy as XML failed");
}
BENCHMARK(BM_CopyAsXMLOurs)->Unit(benchmark::kMillisecond);

static void BM_MacrosToXMLLibplistPeer(benchmark::State& state)
{
    const std::vector<double> seconds = PeerSeconds(int(state.max_iterations));
    if (seconds.size() != size_t(state.max_iterations))
        return state.SkipWithError("the peer did not run");
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(seconds[i++]);
}
BENCHMARK(BM_MacrosToXMLLibplistPeer)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_CopyAsXMLPairedRounds(benchmark::State& state)
{
    Window();
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        // A round of each: the peer's median of 10 conversions in its process, ours of 10.
        std::vector<double> peer = PeerSeconds(10);
        std::vector<double> mine;
        for (int i = 0; i < 10; ++i)
            mine.push_back(OursMicroseconds());
        if (peer.size() != 10 || Median(mine) < 0)
            return state.SkipWithError("a round failed");
        for (double& value : peer)
            value *= 1e6;
        ours.push_back(Median(mine));
        bare.push_back(Median(peer));
    }
    state.counters["ours_us"] = Median(ours);
    state.counters["bare_us"] = Median(bare);
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(bare[i] > 0 ? ours[i] / bare[i] : 0);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_CopyAsXMLPairedRounds)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--peer") == 0)
        return RunPeer(argv[2], std::atoi(argv[3]));
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    std::vector<char*> arguments(argv, argv + argc);
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    arguments.push_back(platform);
    arguments.push_back(offscreen);
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    return QVRunBenchmarks(argc, argv);
}
