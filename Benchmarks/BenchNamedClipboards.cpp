// The named-clipboards store of 200 named clipboards of 10 KiB text each: the save's main-thread
// serialisation, which a user waits for, and a load of the file, against a bare QDataStream write
// of the same bytes and strings to memory and a bare read of its file back into strings and bytes.
// The peer runs in a child process of its own with default settings; the time is its mean over
// ten warm runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

void SaveNamedClipboards(benchmark::State& state)
{
    FillStore();
    for (auto _ : state)
        CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
    AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("CSClipboardDomain"))->syncRead([] {});
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize());
}

void LoadNamedClipboards(benchmark::State& state)
{
    FillStore();
    for (auto _ : state)
    {
        CSClipboardDomain::LoadClipData();
        benchmark::DoNotOptimize(CSClipboardDomain::ClipListSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize());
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

int RunPeer(const char* folder)
{
    const QString path = QString::fromUtf8(folder) + QStringLiteral("/peer.bin");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(PeerWrite()) < 0)
            return 1;
    }
    using Clock = std::chrono::steady_clock;
    double writeMs = 0, readMs = 0;
    PeerWrite();
    PeerRead(path);
    constexpr int kRuns = 10;
    for (int run = 0; run < kRuns; ++run)
    {
        auto start = Clock::now();
        benchmark::DoNotOptimize(PeerWrite());
        writeMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        start = Clock::now();
        if (PeerRead(path) != kClipboards)
            return 1;
        readMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("%f %f\n", writeMs / kRuns, readMs / kRuns);
    return 0;
}

// Argument 0: the bare write; 1: the bare read.
void BareQDataStreamPeer(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer"), folder.path()});
        double values[2] = {};
        if (!child.waitForFinished(120000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &values[0], &values[1]) != 2)
        {
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(values[state.range(0)] / 1e3);
    }
}
} // namespace

BENCHMARK(SaveNamedClipboards)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadNamedClipboards)->Unit(benchmark::kMillisecond);
BENCHMARK(BareQDataStreamPeer)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peer") == 0)
        return RunPeer(argv[2]);
    QVBenchmarkHome home;
    return QVBenchmarkMain(argc, argv);
}
