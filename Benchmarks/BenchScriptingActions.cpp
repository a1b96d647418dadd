// The editor's scripting interface listing a macro's actions: Elements of the "actions" of the
// first macro of 200 actions in the generated macro file (the tool's realistic mix), each call making
// the action objects afresh (as after any commit), each with its XML snapshot, and the reply's
// specifiers; beside libplist converting the same 200 action dictionaries to XML text
// (plist_to_xml), in a process of its own with default settings. Goal: at most 1.5 times the
// peer. The peer's times are replayed as its iterations; the paired benchmark alternates rounds
// of both and reports their medians and ratio.
//
// Run it as `Benchmarks/BenchScriptingActions`.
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

#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVEditorScripting.h"
#include "MFramework/QVBusService.h"
#include "Macros/MMacroDomain.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kBenchActionCount = 200;

struct BenchFile
{
    QVariant root;
    QString groupUID;
    QString macroUID;
    QVariantList actions;
};

// The generated file, made once in a temporary folder, and its first macro of 200 actions.
const BenchFile& TheFile()
{
    static const BenchFile file = [] {
        static QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        if (QProcess::execute(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"),
                                                          QStringLiteral("1"), QStringLiteral("--actions"),
                                                          QString::number(kBenchActionCount)}) != 0)
            qFatal("The macro file generator failed");
        QFile read(out);
        if (!read.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        BenchFile made;
        made.root = PlistFromData(read.readAll()).value_or(QVariant());
        for (const QVariant& group : made.root.toMap().value(QStringLiteral("MacroGroups")).toList())
            for (const QVariant& macro : group.toMap().value(QStringLiteral("Macros")).toList())
                if (made.macroUID.isEmpty() && macro.toMap().value(QStringLiteral("Actions")).toList().size() == kBenchActionCount)
                {
                    QVariantMap only = group.toMap();
                    only.insert(QStringLiteral("Macros"), QVariantList{macro});
                    made.groupUID = only.value(QStringLiteral("UID")).toString();
                    made.macroUID = macro.toMap().value(QStringLiteral("UID")).toString();
                    made.actions = macro.toMap().value(QStringLiteral("Actions")).toList();
                    // That macro alone: the rest of the file would only add to the rebuilding of the
                    // application's collections that every call after a commit does.
                    QVariantMap root = made.root.toMap();
                    root.insert(QStringLiteral("MacroGroups"), QVariantList{only});
                    made.root = root;
                }
        if (made.macroUID.isEmpty())
            qFatal("The generated macro file has no macro of 200 actions");
        return made;
    }();
    return file;
}

const QVariantMap& ElementsArguments()
{
    static const QVariantMap arguments{
        {kBusDirectKey, QVariantMap{{QStringLiteral("key"), QStringLiteral("macros")},
                                    {QStringLiteral("uniqueID"), TheFile().macroUID},
                                    {QStringLiteral("container"), QVariantMap{{QStringLiteral("key"), QStringLiteral("macroGroups")},
                                                                              {QStringLiteral("uniqueID"), TheFile().groupUID}}}}},
        {QStringLiteral("key"), QStringLiteral("actions")}};
    return arguments;
}

// The model the editor holds: the macro loaded once.
MMacroDomain& Domain()
{
    static MMacroDomain* domain = [] {
        TTriggerManagerDomain::CreateTriggerManagers();
        auto* made = new MMacroDomain;
        made->LoadFromPropertyList(TheFile().root, std::nullopt);
        return made;
    }();
    return *domain;
}

// One Elements call as a script's arrives; the number of specifiers in its reply.
qsizetype ElementsOnce()
{
    QVASApplication::ClearCaches();
    qsizetype count = -1;
    QVEditorScripting::Perform(QStringLiteral("Elements"), ElementsArguments(),
                               QVBusReply([&](const QVariant& result) { count = result.toList().size(); },
                                          [&](int, const QString&) { count = -1; }));
    return count;
}

double OursMicroseconds()
{
    const auto start = std::chrono::steady_clock::now();
    const qsizetype count = ElementsOnce();
    const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return count == kBenchActionCount ? elapsed : -1;
}

// The peer's part, in a process of its own: the dictionaries read with libplist once, then
// `rounds` conversions of all of them to XML, each round's seconds on a line.
int RunPeer(const char* path, int rounds)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_ARRAY || plist_array_get_size(root) != kBenchActionCount)
        return 1;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < plist_array_get_size(root); ++i)
        {
            char* xml = nullptr;
            uint32_t length = 0;
            plist_to_xml(plist_array_get_item(root, i), &xml, &length);
            benchmark::DoNotOptimize(xml);
            plist_to_xml_free(xml);
        }
        std::printf("%.9f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    plist_free(root);
    return 0;
}

// The dictionaries for the peer, written once.
const QString& PeerFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString out = folder.filePath(QStringLiteral("actions.plist"));
        QFile file(out);
        const QVResult<QByteArray> bytes = PlistToData(TheFile().actions);
        if (!bytes.ok() || !file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
            qFatal("The dictionaries for the peer cannot be written");
        return out;
    }();
    return path;
}

// `rounds` of the peer's seconds; empty when it failed.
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

static void BM_ElementsOfActionsOurs(benchmark::State& state)
{
    Domain();
    for (auto _ : state)
        if (ElementsOnce() != kBenchActionCount)
            return state.SkipWithError("Elements failed");
}
BENCHMARK(BM_ElementsOfActionsOurs)->Unit(benchmark::kMicrosecond);

static void BM_ActionsToXMLLibplistPeer(benchmark::State& state)
{
    const std::vector<double> seconds = PeerSeconds(int(state.max_iterations));
    if (seconds.size() != size_t(state.max_iterations))
        return state.SkipWithError("the peer did not run");
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(seconds[i++]);
}
BENCHMARK(BM_ActionsToXMLLibplistPeer)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_ElementsPairedRounds(benchmark::State& state)
{
    Domain();
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        // A round of each: the peer's median of 20 conversions in its process, ours of 20 calls.
        std::vector<double> peer = PeerSeconds(20);
        std::vector<double> mine;
        for (int i = 0; i < 20; ++i)
            mine.push_back(OursMicroseconds());
        if (peer.size() != 20 || Median(mine) < 0)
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
BENCHMARK(BM_ElementsPairedRounds)->Iterations(10)->Unit(benchmark::kMillisecond);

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
