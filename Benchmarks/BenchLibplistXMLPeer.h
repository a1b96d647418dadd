// What the benchmarks share whose bare peer is libplist writing XML: the peer is this same
// program started again with "--peer FILE ROUNDS" (a process of its own, default settings,
// none of our code run), which reads the array in FILE with libplist and prints each round's
// seconds; ours and the peer's times are replayed, and compared in alternating rounds.
#pragma once

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "BenchSupport.h"
#include "Platform/Platform.h"

namespace LibplistXMLPeer
{
// The peer's part: the array read once (it must hold `count` items), then `rounds` of `convert`.
inline int Run(const char* path, int rounds, uint32_t count, const std::function<void(plist_t)>& convert)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_ARRAY || plist_array_get_size(root) != count)
        return 1;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        convert(root);
        std::printf("%.9f\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    plist_free(root);
    return 0;
}

// One item (or the whole tree) to XML, as the peer converts it.
inline void ToXML(plist_t node)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    benchmark::DoNotOptimize(xml);
    plist_to_xml_free(xml);
}

// `rounds` of the peer's seconds over `file`; empty when it failed.
inline std::vector<double> Seconds(const QString& file, int rounds)
{
    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--peer"), file, QString::number(rounds)});
    if (!peer.waitForFinished(120000) || peer.exitCode() != 0)
        return {};
    std::vector<double> seconds;
    for (const QByteArray& line : peer.readAllStandardOutput().trimmed().split('\n'))
        seconds.push_back(line.toDouble());
    return seconds;
}

// The peer's own times as the iterations' (manual) times.
inline void Replay(benchmark::State& state, const QString& file)
{
    const std::vector<double> seconds = Seconds(file, int(state.max_iterations));
    if (seconds.size() != size_t(state.max_iterations))
        return state.SkipWithError("the peer did not run");
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(seconds[i++]);
}

// Alternating rounds of `perRound` of ours (`oursMicroseconds`, negative on failure) and of the
// peer's: the counters hold the medians of both and the median of the rounds' ratios.
inline void PairedRounds(benchmark::State& state, int perRound,
                         const std::function<double()>& oursMicroseconds, const QString& file)
{
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        std::vector<double> peer = Seconds(file, perRound);
        std::vector<double> mine;
        for (int i = 0; i < perRound; ++i)
            mine.push_back(oursMicroseconds());
        if (peer.size() != size_t(perRound) || Median(mine) < 0)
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

// The program: the peer's part when asked, else the editor's role, a Qt widget application
// on the offscreen platform and every benchmark.
inline int Main(int argc, char** argv, uint32_t count, const std::function<void(plist_t)>& convert)
{
    if (argc > 3 && std::strcmp(argv[1], "--peer") == 0)
        return Run(argv[2], std::atoi(argv[3]), count, convert);
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    std::vector<char*> arguments(argv, argv + argc);
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    arguments.push_back(platform);
    arguments.push_back(offscreen);
    int argumentCount = int(arguments.size());
    QApplication app(argumentCount, arguments.data());
    return QVRunBenchmarks(argc, argv);
}
} // namespace LibplistXMLPeer
