// 10,000 dictionary writes and 10,000 reads through QVDictionary, against bare sqlite3
// statements (the same statements, one write per transaction as QVDictionary runs them) on a
// file of the same schema and collation; and reading one value by path from a 1 MB JSON
// variable, against a bare nlohmann parse of the same text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <QDir>

#include "BenchSupport.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/QVJSON.h"

namespace
{
constexpr int kCount = 10000;

const std::vector<QString>& Keys()
{
    static const std::vector<QString> keys = []
    {
        std::vector<QString> list;
        for (int i = 0; i < kCount; ++i)
            list.push_back(QStringLiteral("Benchmark Key %1").arg(i));
        return list;
    }();
    return keys;
}

const QString kDictionary = QStringLiteral("Benchmark Dictionary");

void BM_QVDictionarySet(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state)
    {
        const QString value = QStringLiteral("value %1").arg(++round);
        for (const QString& key : Keys())
            QVDictionary::SetValue(kDictionary, key, value);
        // A read waits for every queued write.
        benchmark::DoNotOptimize(QVDictionary::Value(kDictionary, Keys().front()));
    }
}
BENCHMARK(BM_QVDictionarySet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_QVDictionaryGet(benchmark::State& state)
{
    for (auto _ : state)
        for (const QString& key : Keys())
            benchmark::DoNotOptimize(QVDictionary::Value(kDictionary, key));
}
BENCHMARK(BM_QVDictionaryGet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

struct Bare
{
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;

    static int Collate(void*, int al, const void* a, int bl, const void* b)
    {
        return QVVariables::UnocaseCollation(static_cast<const char*>(a), al, static_cast<const char*>(b),
                                             bl);
    }

    explicit Bare(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, Collate, nullptr);
        sqlite3_exec(
            db,
            "CREATE TABLE IF NOT EXISTS dictionaries (dictionary TEXT COLLATE UNOCASE, key TEXT COLLATE "
            "UNOCASE, value TEXT);"
            "CREATE INDEX IF NOT EXISTS dictionaries_dictionary ON dictionaries(dictionary COLLATE UNOCASE);"
            "CREATE INDEX IF NOT EXISTS dictionaries_key ON dictionaries(key COLLATE UNOCASE);"
            "CREATE UNIQUE INDEX IF NOT EXISTS dictionaries_dictionary_key ON dictionaries(dictionary "
            "COLLATE UNOCASE, key COLLATE UNOCASE);",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO dictionaries (dictionary, key, value) VALUES (?, ?, ?)",
                           -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM dictionaries WHERE dictionary = ? AND key = ?", -1, &select,
                           nullptr);
    }
    // Both files start with every benchmark key set, so reads find rows.
    void Fill()
    {
        const QByteArray dictionary = kDictionary.toUtf8();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& key : Keys())
        {
            const QByteArray utf8 = key.toUtf8();
            sqlite3_bind_text(insert, 1, dictionary.constData(), int(dictionary.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, "initial", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Bare()
    {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
};

Bare& TheBare()
{
    static Bare bare(QDir::tempPath().toStdString() + "/bench-bare-dictionaries.sqlite");
    return bare;
}

void BM_BareSQLiteSet(benchmark::State& state)
{
    Bare& bare = TheBare();
    const QByteArray dictionary = kDictionary.toUtf8();
    int round = 0;
    for (auto _ : state)
    {
        const std::string value = "value " + std::to_string(++round);
        for (const QString& key : Keys())
        {
            const QByteArray utf8 = key.toUtf8();
            sqlite3_bind_text(bare.insert, 1, dictionary.constData(), int(dictionary.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(bare.insert, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(bare.insert, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
            sqlite3_step(bare.insert);
            sqlite3_reset(bare.insert);
        }
    }
}
BENCHMARK(BM_BareSQLiteSet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BareSQLiteGet(benchmark::State& state)
{
    Bare& bare = TheBare();
    const QByteArray dictionary = kDictionary.toUtf8();
    for (auto _ : state)
        for (const QString& key : Keys())
        {
            const QByteArray utf8 = key.toUtf8();
            sqlite3_bind_text(bare.select, 1, dictionary.constData(), int(dictionary.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(bare.select, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(bare.select) == SQLITE_ROW)
                benchmark::DoNotOptimize(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bare.select, 0)),
                                      sqlite3_column_bytes(bare.select, 0)));
            sqlite3_reset(bare.select);
        }
}
BENCHMARK(BM_BareSQLiteGet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// About 1 MB: 9,500 records of mixed values.
const QString& BigJSON()
{
    static const QString text = []
    {
        nlohmann::json records = nlohmann::json::array();
        for (int i = 0; i < 9500; ++i)
            records.push_back({{"id", i},
                               {"name", "Record number " + std::to_string(i)},
                               {"score", i * 0.25},
                               {"active", i % 3 == 0},
                               {"tags", {"alpha", "beta", i % 7}},
                               {"note", nullptr}});
        const std::string dumped = nlohmann::json{{"records", records}, {"count", 9500}}.dump();
        return QString::fromStdString(dumped);
    }();
    return text;
}

void BM_JSONValueAtPath(benchmark::State& state)
{
    static const bool stored = QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Big JSON"),
                                                BigJSON(), QVVariables::kFromEngineUnitTest);
    benchmark::DoNotOptimize(stored);
    const QString path = QStringLiteral("Big JSON.records[4000].name");
    for (auto _ : state)
        benchmark::DoNotOptimize(QVJSON::Value(path, kNo, nullptr, QVJSON::kCompact));
    state.SetLabel(QStringLiteral("%1 bytes").arg(BigJSON().toUtf8().size()).toStdString());
}
BENCHMARK(BM_JSONValueAtPath)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareNlohmannParse(benchmark::State& state)
{
    const std::string text = BigJSON().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_BareNlohmannParse)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-dictionaries"));
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    Bare(QVPreferences::FilePath(QStringLiteral("Quavrel Dictionaries.sqlite")).toStdString()).Fill();
    TheBare().Fill();
    QVVariables::Start();
    QVDictionary::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVDictionary::Finish();
    QVVariables::Finish();
    return 0;
}
