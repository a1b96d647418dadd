// The by-name usage database on a file of 50,000 rows: recording a choice (until it is written)
// and looking a typed text up, against a bare sqlite3 program of its own (Peers/
// BareUsageSortOrder.c) running the same statements on a copy of the same file, each choice in
// one transaction. The occasional compaction is left out of both.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "BenchSupport.h"
#include "Utility/Prompts/UsageSortOrderDatabase.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kRows = 50000;
constexpr int kLookupsPerIteration = 100;
const QString kKind = QStringLiteral("PromptWithList");

QString UsageBenchFolder()
{
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/BenchUsageSortOrder");
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// A file of the schema with 50,000 rows of one kind: 2,500 typed texts of 20 results each,
// heavy enough that the benchmark's choices never fade them away. "sa" is one of the texts.
QString SeededFile(const QString& name)
{
    static const QString seed = [] {
        const QString path = UsageBenchFolder() + QStringLiteral("/seed.sqlite");
        {
            UsageSortOrderDatabase schema(path, QStringLiteral("UsageSortOrder.Seed"));
            schema.IsOpen();
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO sortorder (kind, weight, typed, result) VALUES (?, ?, ?, ?)", -1,
                           &insert, nullptr);
        for (int i = 0; i < kRows; ++i)
        {
            const QByteArray typed = i < 20 ? QByteArray("sa") : "t" + QByteArray::number(i / 20);
            const QByteArray result = "Item " + QByteArray::number(i);
            sqlite3_bind_text(insert, 1, "PromptWithList", -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 2, 1e6 + (i * 7919) % 1000);
            sqlite3_bind_text(insert, 3, typed.constData(), int(typed.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, result.constData(), int(result.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    const QString copy = UsageBenchFolder() + u'/' + name;
    QFile::remove(copy);
    QFile::copy(seed, copy);
    return copy;
}

UsageSortOrderDatabase& Ours()
{
    static UsageSortOrderDatabase* database = [] {
        UsageSortOrderDatabase::SetRandomSource([] { return 999999u; });
        return new UsageSortOrderDatabase(SeededFile(QStringLiteral("ours.sqlite")),
                                          QStringLiteral("UsageSortOrder.ByName"));
    }();
    return *database;
}

// The peer program on its own copy; each command answers with the nanoseconds it took.
QProcess& Peer()
{
    static QProcess* peer = [] {
        auto* process = new QProcess;
        process->start(QString::fromUtf8(QV_BARE_USAGE_SORT_ORDER), {SeededFile(QStringLiteral("bare.sqlite"))});
        process->waitForStarted();
        return process;
    }();
    return *peer;
}

double PeerSeconds(const QByteArray& command)
{
    return PeerCommandSeconds(Peer(), command);
}

void BM_UsageSortOrderRecord(benchmark::State& state)
{
    UsageSortOrderDatabase& db = Ours();
    for (auto _ : state)
    {
        db.AddKind(kKind, QStringLiteral("sa"), QStringLiteral("Safari"));
        // Waits for the queue: the choice is written.
        benchmark::DoNotOptimize(db.IsOpen());
    }
}
BENCHMARK(BM_UsageSortOrderRecord)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_BareUsageSortOrderRecord(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PeerSeconds("R 1 PromptWithList sa Safari\n"));
}
BENCHMARK(BM_BareUsageSortOrderRecord)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();

void BM_UsageSortOrderLookup(benchmark::State& state)
{
    UsageSortOrderDatabase& db = Ours();
    for (auto _ : state)
        for (int i = 0; i < kLookupsPerIteration; ++i)
            benchmark::DoNotOptimize(db.GetKind(kKind, QStringLiteral("sa")));
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_UsageSortOrderLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareUsageSortOrderLookup(benchmark::State& state)
{
    const QByteArray command = "L " + QByteArray::number(kLookupsPerIteration) + " PromptWithList sa\n";
    for (auto _ : state)
        state.SetIterationTime(PeerSeconds(command));
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_BareUsageSortOrderLookup)->Unit(benchmark::kMicrosecond)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    Ours().Finish();
    if (QProcess* peer = &Peer(); peer->state() == QProcess::Running)
    {
        peer->closeWriteChannel();
        peer->waitForFinished(10000);
    }
    return result;
}
