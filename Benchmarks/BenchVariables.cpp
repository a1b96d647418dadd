// 10,000 global-variable writes and 10,000 reads through QVVariables, against bare sqlite3
// statements on a file of the same schema with the same transaction pattern (begin, the
// statement, the change count, commit) and the same collation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDir>

#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Engine/QVEngineBusService.h"
#include "Engine/QVEngineScripting.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
constexpr int kCount = 10000;

const std::vector<QString>& Names()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        for (int i = 0; i < kCount; ++i)
            list.push_back(QStringLiteral("Benchmark Variable %1").arg(i));
        return list;
    }();
    return names;
}

void BM_QVVariablesSet(benchmark::State& state)
{
    const VariableInstanceInformation scope;
    int round = 0;
    for (auto _ : state)
    {
        const QString value = QStringLiteral("value %1").arg(++round);
        for (const QString& name : Names())
            QVVariables::Set(scope, name, value, QVVariables::kFromEngineUnitTest);
        // A read waits for every queued write.
        benchmark::DoNotOptimize(QVVariables::GetWithPassword(scope, Names().front(), QVVariables::AllowNil::Yes));
    }
}
BENCHMARK(BM_QVVariablesSet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_QVVariablesGet(benchmark::State& state)
{
    const VariableInstanceInformation scope;
    for (auto _ : state)
        for (const QString& name : Names())
            benchmark::DoNotOptimize(QVVariables::GetWithPassword(scope, name, QVVariables::AllowNil::Yes));
}
BENCHMARK(BM_QVVariablesGet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// One variable read again and again while nothing changes it: what a calculation in a loop
// does. Its peer is the same read as one bare sqlite3 statement (BM_BareSQLiteGetOne).
void BM_QVVariablesGetOne(benchmark::State& state)
{
    const VariableInstanceInformation scope;
    const QString& name = Names()[42];
    for (auto _ : state)
        benchmark::DoNotOptimize(QVVariables::GetWithPassword(scope, name, QVVariables::AllowNil::Yes));
}
BENCHMARK(BM_QVVariablesGetOne)->Unit(benchmark::kNanosecond);

struct Bare
{
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* select = nullptr;

    static int Collate(void*, int al, const void* a, int bl, const void* b)
    {
        return QVVariables::UnocaseCollation(static_cast<const char*>(a), al, static_cast<const char*>(b), bl);
    }

    explicit Bare(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, Collate, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS variables (name TEXT COLLATE UNOCASE, value TEXT);"
                     "CREATE UNIQUE INDEX IF NOT EXISTS variables_name ON variables(name COLLATE UNOCASE);"
                     "CREATE TABLE IF NOT EXISTS changes (name TEXT, count INTEGER);"
                     "CREATE UNIQUE INDEX IF NOT EXISTS changes_name ON changes(name);"
                     "INSERT OR IGNORE INTO changes VALUES('FromEngineUnitTest', 1);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE TRANSACTION", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO variables VALUES( ? , ? )", -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "UPDATE changes SET count = (count % 1000000) + 1 WHERE name = ?", -1, &count, nullptr);
        sqlite3_prepare_v2(db, "COMMIT TRANSACTION", -1, &commit, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM variables WHERE name = ?", -1, &select, nullptr);
    }

    // Both files start with every benchmark variable set, so reads find rows.
    void Fill()
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& name : Names())
        {
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "initial", -1, SQLITE_STATIC);
            Run(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Bare()
    {
        for (sqlite3_stmt* s : {begin, insert, count, commit, select})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    static void Run(sqlite3_stmt* statement)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
        }
        sqlite3_reset(statement);
    }
};

Bare& TheBare()
{
    static Bare bare(QDir::tempPath().toStdString() + "/bench-bare.sqlite");
    return bare;
}

void BM_BareSQLiteSet(benchmark::State& state)
{
    Bare& bare = TheBare();
    int round = 0;
    for (auto _ : state)
    {
        const std::string value = "value " + std::to_string(++round);
        for (const QString& name : Names())
        {
            const QByteArray utf8 = name.toUtf8();
            Bare::Run(bare.begin);
            sqlite3_bind_text(bare.insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(bare.insert, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
            Bare::Run(bare.insert);
            sqlite3_bind_text(bare.count, 1, "FromEngineUnitTest", -1, SQLITE_STATIC);
            Bare::Run(bare.count);
            Bare::Run(bare.commit);
        }
    }
}
BENCHMARK(BM_BareSQLiteSet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BareSQLiteGet(benchmark::State& state)
{
    Bare& bare = TheBare();
    for (auto _ : state)
        for (const QString& name : Names())
        {
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(bare.select, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(bare.select) == SQLITE_ROW)
                benchmark::DoNotOptimize(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(bare.select, 0)), sqlite3_column_bytes(bare.select, 0)));
            sqlite3_reset(bare.select);
        }
}
BENCHMARK(BM_BareSQLiteGet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_BareSQLiteGetOne(benchmark::State& state)
{
    Bare& bare = TheBare();
    const QByteArray utf8 = Names()[42].toUtf8();
    for (auto _ : state)
    {
        sqlite3_bind_text(bare.select, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        if (sqlite3_step(bare.select) == SQLITE_ROW)
            benchmark::DoNotOptimize(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(bare.select, 0)), sqlite3_column_bytes(bare.select, 0)));
        sqlite3_reset(bare.select);
    }
}
BENCHMARK(BM_BareSQLiteGetOne)->Unit(benchmark::kNanosecond);

// Calls through the session bus as a client sees them: 5,000 calls with 64 in flight, each
// counted when its reply arrives. SetVariable replies once the value is on disk; Executing does
// nothing, so it is what the bus itself delivers here. Needs a session bus (run under
// dbus-run-session); skipped without one.
void BusCalls(benchmark::State& state, const QString& method, bool setsVariables)
{
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench"));
    if (!caller.isConnected() || !QVEngineBusService::Start({}))
    {
        state.SkipWithError("no session bus");
        return;
    }
    QVEngineScripting::RegisterMethods();
    constexpr int kCalls = 5000;
    constexpr int kInFlight = 64;
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        int sent = 0;
        int answered = 0;
        std::vector<QDBusPendingCall> pending;
        while (answered < kCalls)
        {
            while (sent < kCalls && int(pending.size()) < kInFlight)
            {
                QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
                if (setsVariables)
                    call << QVariantMap{{kBusDirectKey, Names()[size_t(sent)]},
                                        {QStringLiteral("to"), QStringLiteral("bus %1").arg(round)}};
                else
                    call << QVariantMap{};
                pending.push_back(caller.asyncCall(call));
                ++sent;
            }
            // A finished call posts nothing to this thread, so poll.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const auto done = std::remove_if(pending.begin(), pending.end(), [](const QDBusPendingCall& p) { return p.isFinished(); });
            answered += int(pending.end() - done);
            pending.erase(done, pending.end());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
    QVEngineBusService::Stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
}

void BM_BusSetVariableAcknowledged(benchmark::State& state)
{
    BusCalls(state, QStringLiteral("SetVariable"), true);
}
BENCHMARK(BM_BusSetVariableAcknowledged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BusNoOpAcknowledged(benchmark::State& state)
{
    BusCalls(state, QStringLiteral("Executing"), false);
}
BENCHMARK(BM_BusNoOpAcknowledged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-variables"));

    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    Bare(QVVariables::DatabasePath().toStdString()).Fill();
    TheBare().Fill();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    return 0;
}
