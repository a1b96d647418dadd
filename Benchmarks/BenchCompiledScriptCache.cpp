// The compiled-script cache's hit on a file of 10,000 rows (the styled text read back and
// decoded, its last use written), against a bare sqlite3 program of its own (Peers/
// BareCompiledScriptCache.c) running the same SELECT and UPDATE on a copy of the same file. The
// occasional trim is left out of both (the file stays under its limit).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "BenchSupport.h"
#include "QVBuiltPaths.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"

namespace
{
constexpr int kRows = 10000;
constexpr int kLookupsPerIteration = 100;
const QString kScript = QStringLiteral("script5000");

// 10,000 AppleScript rows whose results are a short styled text each.
void Seed(const QString& path)
{
    QVTextAttributes attributes;
    attributes.bold = true;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS cache (lastused INTEGER, kind INTEGER, script TEXT, result BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cache VALUES (?, 1, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRows; ++i)
    {
        const QByteArray script = "script" + QByteArray::number(i);
        const QByteArray blob = QVStyledText(QString::fromLatin1("set x to " + QByteArray::number(i)), attributes).qvr_savedData();
        sqlite3_bind_int64(insert, 1, 1000000 + i);
        sqlite3_bind_text(insert, 2, script.constData(), int(script.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (const char* index : {"CREATE INDEX IF NOT EXISTS script ON cache(script)",
                              "CREATE INDEX IF NOT EXISTS kind ON cache(kind)",
                              "CREATE INDEX IF NOT EXISTS lastused ON cache(lastused)",
                              "CREATE UNIQUE INDEX IF NOT EXISTS kind_script ON cache(kind, script)"})
        sqlite3_exec(db, index, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool Prepared()
{
    static const bool prepared = [] {
        const QString ours = CachedCompiledScripts::DatabasePath();
        QFile::remove(ours);
        Seed(ours);
        const QString bare = QDir::tempPath() + QStringLiteral("/BenchCompiledScriptCache-bare.sqlite");
        QFile::remove(bare);
        QFile::copy(ours, bare);
        return true;
    }();
    return prepared;
}

QProcess& Peer()
{
    static QProcess* peer = [] {
        Prepared();
        auto* process = new QProcess;
        process->start(QString::fromUtf8(QV_BARE_COMPILED_SCRIPT_CACHE),
                       {QDir::tempPath() + QStringLiteral("/BenchCompiledScriptCache-bare.sqlite")});
        process->waitForStarted();
        return process;
    }();
    return *peer;
}

double PeerSeconds(const QByteArray& command)
{
    return PeerCommandSeconds(Peer(), command);
}

void BM_CompiledScriptCacheHit(benchmark::State& state)
{
    Prepared();
    for (auto _ : state)
        for (int i = 0; i < kLookupsPerIteration; ++i)
            benchmark::DoNotOptimize(CachedCompiledScripts::CompiledAppleScript(kScript, false));
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_CompiledScriptCacheHit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCompiledScriptCacheHit(benchmark::State& state)
{
    const QByteArray command = "H " + QByteArray::number(kLookupsPerIteration) + " " + kScript.toUtf8() + "\n";
    for (auto _ : state)
        state.SetIterationTime(PeerSeconds(command));
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_BareCompiledScriptCacheHit)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    CachedCompiledScripts::Finish();
    if (QProcess* peer = &Peer(); peer->state() == QProcess::Running)
    {
        peer->closeWriteChannel();
        peer->waitForFinished(10000);
    }
    return result;
}
