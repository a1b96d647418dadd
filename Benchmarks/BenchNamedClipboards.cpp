// The named-clipboards store of 200 named clipboards of 10 KiB text each: the save's main-thread
// serialisation, which a user waits for, and a load of the file, against a bare QDataStream write
// of the same bytes and strings to memory and a bare read of its file back into strings and bytes.
// Both sides are measured alike: each in a fresh child process of its own (the store's with the
// engine's allocator settings, the peer's with the defaults), the same untimed warm runs, then
// the median of the same number of timed runs; the children of the two sides take turns, and
// each benchmark reports the mean of its children's medians with the lowest and highest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Files/AsyncCoallescedWriter.h"

namespace
{
constexpr int kClipboards = 200;

QString Text(int i)
{
    return QStringLiteral("%1 ").arg(i, 8) + QString(10 * 1024 - 9, QChar(u'a' + i % 26));
}
QString Name(int i)
{
    return QStringLiteral("Named clipboard %1").arg(i);
}
QString UID(int i)
{
    return QStringLiteral("5A7E0C1B-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

void FillStore()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    CSClipboardDomain::Start();
    while (CSClipboardDomain::ClipListSize() > 0)
        CSClipboardDomain::DeleteClipDataSetAt(0);
    for (int i = 0; i < kClipboards; ++i)
        CSClipboardDomain::InsertClipDataSet(
            CSClipboardDataSet::MakeShared(Name(i), XClipboardDataSet::MakeShared(Text(i)), UID(i)), QString());
    CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("CSClipboardDomain"))->syncRead([] {});
}

qint64 FileSize()
{
    return QFile(CSClipboardDomain::FilePath()).size();
}

// Untimed runs first, so that the heap, the page cache and the processor are warm on both sides.
constexpr int kWarmRuns = 20;
constexpr int kTimedRuns = 200;
// Child processes of each side, taking turns with the other side's.
constexpr int kChildren = 6;

// The median of kTimedRuns runs of `run` after kWarmRuns untimed ones, in milliseconds; -1 when a
// run failed.
template <class Run>
double MedianRunMs(const Run& run)
{
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < kWarmRuns; ++i)
        if (!run())
            return -1;
    std::vector<double> times;
    times.reserve(kTimedRuns);
    for (int i = 0; i < kTimedRuns; ++i)
    {
        const auto start = Clock::now();
        const bool ran = run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!ran)
            return -1;
    }
    return Median(std::move(times));
}

// The store's side, in its child: prints the median save and the median load.
int RunStore(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    FillStore();
    const double saveMs = MedianRunMs(
        []
        {
            CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
            return true;
        });
    // The writes queued above are on disk before the loads begin (a load waits for them anyway).
    AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("CSClipboardDomain"))->syncRead([] {});
    const double loadMs = MedianRunMs(
        []
        {
            CSClipboardDomain::LoadClipData();
            return CSClipboardDomain::ClipListSize() == kClipboards;
        });
    CSClipboardDomain::Stop();
    if (saveMs < 0 || loadMs < 0)
        return 1;
    std::printf("%f %f\n", saveMs, loadMs);
    return 0;
}

// The peer's input, made before it is timed: the store holds its contents as bytes already.
struct PeerClipboard
{
    QString type, name, uid;
    QByteArray data;
};

const std::vector<PeerClipboard>& PeerInput()
{
    static const std::vector<PeerClipboard> input = []
    {
        std::vector<PeerClipboard> clips;
        for (int i = 0; i < kClipboards; ++i)
            clips.push_back({QStringLiteral("public.utf8-plain-text"), Name(i), UID(i), Text(i).toUtf8()});
        return clips;
    }();
    return input;
}

// The peer: the same texts as UTF-8 bytes, with the flavour type, name and UID of each.
QByteArray PeerWrite()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const PeerClipboard& clip : PeerInput())
        out << clip.type << clip.data << clip.name << clip.uid;
    return bytes;
}

int PeerRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QDataStream in(file.readAll());
    int read = 0;
    for (int i = 0; i < kClipboards && !in.atEnd(); ++i)
    {
        QString type, name, uid;
        QByteArray data;
        in >> type >> data >> name >> uid;
        benchmark::DoNotOptimize(data.constData());
        ++read;
    }
    return read;
}

// The peer's side, in its child: prints the median write and the median read.
int RunPeer(const char* folder)
{
    const QString path = QString::fromUtf8(folder) + QStringLiteral("/peer.bin");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(PeerWrite()) < 0)
            return 1;
    }
    const double writeMs = MedianRunMs(
        []
        {
            benchmark::DoNotOptimize(PeerWrite());
            return true;
        });
    const double readMs = MedianRunMs([&path] { return PeerRead(path) == kClipboards; });
    if (writeMs < 0 || readMs < 0)
        return 1;
    std::printf("%f %f\n", writeMs, readMs);
    return 0;
}

// Both medians a child of one side printed; nullopt when it failed.
std::optional<std::array<double, 2>> RunChild(const QStringList& arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    std::array<double, 2> values{};
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &values[0], &values[1]) != 2)
        return std::nullopt;
    return values;
}

enum Measure
{
    kSave,
    kLoad,
    kBareWrite,
    kBareRead,
    kMeasures
};

// Every child's medians of the four measures, the two sides' children taking turns; empty when
// one failed.
const std::array<std::vector<double>, kMeasures>& ChildMedians()
{
    static const std::array<std::vector<double>, kMeasures> medians = []
    {
        std::array<std::vector<double>, kMeasures> result;
        QTemporaryDir folder;
        for (int i = 0; i < kChildren; ++i)
        {
            const auto store = RunChild({QStringLiteral("--store")});
            const auto peer = RunChild({QStringLiteral("--peer"), folder.path()});
            if (!store || !peer)
                return std::array<std::vector<double>, kMeasures>{};
            result[kSave].push_back((*store)[0]);
            result[kLoad].push_back((*store)[1]);
            result[kBareWrite].push_back((*peer)[0]);
            result[kBareRead].push_back((*peer)[1]);
        }
        return result;
    }();
    return medians;
}

// Each iteration is one child's median of `measure`.
void ReplayChildMedians(benchmark::State& state, Measure measure)
{
    const std::vector<double>& medians = ChildMedians()[measure];
    if (medians.size() != kChildren)
    {
        state.SkipWithError("a child process failed");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(medians[i++ % medians.size()] / 1e3);
    state.counters["lowest_ms"] = *std::min_element(medians.begin(), medians.end());
    state.counters["highest_ms"] = *std::max_element(medians.begin(), medians.end());
}

void SaveNamedClipboards(benchmark::State& state)
{
    ReplayChildMedians(state, kSave);
}

void LoadNamedClipboards(benchmark::State& state)
{
    ReplayChildMedians(state, kLoad);
}

// Argument 0: the bare write; 1: the bare read.
void BareQDataStreamPeer(benchmark::State& state)
{
    ReplayChildMedians(state, state.range(0) == 0 ? kBareWrite : kBareRead);
}
} // namespace

BENCHMARK(SaveNamedClipboards)->UseManualTime()->Iterations(kChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadNamedClipboards)->UseManualTime()->Iterations(kChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BareQDataStreamPeer)->Arg(0)->Arg(1)->UseManualTime()->Iterations(kChildren)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    if (argc == 2 && std::strcmp(argv[1], "--store") == 0)
        return RunStore(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--peer") == 0)
        return RunPeer(argv[2]);
    return QVBenchmarkMain(argc, argv);
}
