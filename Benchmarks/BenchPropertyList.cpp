// Reading and writing a large binary property list through the property-list module, against
// bare libplist on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <plist/plist.h>

#include <QFile>

#include "BenchLibplist.h"
#include "XCAF/XPropertyList.h"

namespace
{

// About 5 MB in binary form: a macro-file-like tree of dictionaries, texts and numbers.
const QByteArray& SampleBytes()
{
    static const QByteArray bytes = [] {
        if (const char* path = std::getenv("QV_BENCH_PLIST"); path && *path)
        {
            QFile file(QString::fromLocal8Bit(path));
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        QVariantList macros;
        for (int m = 0; macros.size() < 5200; ++m)
        {
            QVariantList actions;
            for (int a = 0; a < 10; ++a)
                actions.append(QVariantMap{
                    {QStringLiteral("MacroActionType"), QStringLiteral("InsertText")},
                    {QStringLiteral("ActionUID"), qint64(m * 100 + a)},
                    {QStringLiteral("Text"), QStringLiteral("Some text of action %1 in macro %2").arg(a).arg(m)},
                    {QStringLiteral("IsActive"), a % 3 != 0},
                    {QStringLiteral("Delay"), 0.25 * a},
                });
            macros.append(QVariantMap{
                {QStringLiteral("Name"), QStringLiteral("Macro number %1").arg(m)},
                {QStringLiteral("UID"), QStringLiteral("%1-4F1C-4D7E-9A9B-0123456789AB").arg(m, 8, 16, QLatin1Char('0'))},
                {QStringLiteral("Actions"), actions},
                {QStringLiteral("CreationDate"), QDateTime::fromMSecsSinceEpoch(1600000000000LL + m * 1000LL, Qt::UTC)},
            });
        }
        QByteArray made = *PlistToData(QVariantMap{{QStringLiteral("Macros"), macros}});
        if (const char* path = std::getenv("QV_BENCH_PLIST"); path && *path)
        {
            QFile file(QString::fromLocal8Bit(path));
            if (file.open(QIODevice::WriteOnly))
                file.write(made);
        }
        return made;
    }();
    return bytes;
}

void ModuleRead(benchmark::State& state)
{
    const QByteArray& bytes = SampleBytes();
    for (auto _ : state)
    {
        auto value = PlistFromData(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void LibplistRead(benchmark::State& state)
{
    const QByteArray& bytes = SampleBytes();
    for (auto _ : state)
    {
        plist_t root = nullptr;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void ModuleWrite(benchmark::State& state)
{
    const QByteArray& bytes = SampleBytes();
    const QVariant value = *PlistFromData(bytes);
    for (auto _ : state)
    {
        auto written = PlistToData(value);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void LibplistWrite(benchmark::State& state)
{
    const QByteArray& bytes = SampleBytes();
    LibplistBinaryWrite(state, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(ModuleRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ModuleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistWrite)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
