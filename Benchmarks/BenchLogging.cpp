// Cost of a log call whose category is off, and of one that writes.
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

static void BM_LogCategoryOff(benchmark::State& state)
{
    int value = 42;
    for (auto _ : state)
    {
        QVLog("TriggerTimes", "value %d", value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LogCategoryOff);

static void BM_MaybeShouldLogOff(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(XErrorHandler::MaybeShouldLog("Pasteboard"));
}
BENCHMARK(BM_MaybeShouldLogOff);

static void BM_FormatLine(benchmark::State& state)
{
    int counter = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QVFormat("Execute macro %@ with value %d at %.3f", QStringLiteral("Name"), ++counter, 1.5));
}
BENCHMARK(BM_FormatLine);

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
