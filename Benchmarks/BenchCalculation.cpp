// Calculations parsed and evaluated from their text, against muparser doing the same with the
// same expressions, and a calculation evaluated again from the cache. Our variables live in the
// variable store (global ones in the database, Local ones in memory), muparser's are bound
// doubles, so the variable rows also show what a store read costs.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <muParser.h>

#include <QCoreApplication>
#include <QDir>

#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CalculationEngine.h"

namespace
{

// The rounding expression stands in for ROUND(X*1.05,2) until the function table exists.
const char* const kOurs[] = {"1+2*3", "(W.RIGHT-W.LEFT)/2+10", "(X*1.05*100+0.5) DIV 1 / 100"};
const char* const kOursLocal[] = {"1+2*3", "(Local W.RIGHT-Local W.LEFT)/2+10",
                                  "(Local X*1.05*100+0.5) DIV 1 / 100"};
const char* const kTheirs[] = {"1+2*3", "(W_RIGHT-W_LEFT)/2+10", "rint(X*1.05*100)/100"};

const VariableInstanceInformation kScope(QUuid::createUuid(), QUuid::createUuid());

void BM_OursFromText(benchmark::State& state)
{
    const QString text = QString::fromLatin1(kOurs[state.range(0)]);
    for (auto _ : state)
    {
        CalculationEngine engine(text, nullptr, CalculationEngine::UseCache::No);
        benchmark::DoNotOptimize(engine.EvalCommas());
    }
    state.SetLabel(kOurs[state.range(0)]);
}
BENCHMARK(BM_OursFromText)->DenseRange(0, 2);

void BM_OursFromTextLocalVariables(benchmark::State& state)
{
    const QString text = QString::fromLatin1(kOursLocal[state.range(0)]);
    VariableInstanceInformation::StartFakeInstance(kScope);
    for (auto _ : state)
    {
        CalculationEngine engine(text, nullptr, CalculationEngine::UseCache::No);
        benchmark::DoNotOptimize(engine.EvalCommas());
    }
    VariableInstanceInformation::FinishFakeInstance();
    state.SetLabel(kOursLocal[state.range(0)]);
}
BENCHMARK(BM_OursFromTextLocalVariables)->DenseRange(1, 2);

void BM_MuparserFromText(benchmark::State& state)
{
    double wRight = 310, wLeft = 10, x = 7;
    mu::Parser parser;
    parser.DefineVar("W_RIGHT", &wRight);
    parser.DefineVar("W_LEFT", &wLeft);
    parser.DefineVar("X", &x);
    const std::string text = kTheirs[state.range(0)];
    for (auto _ : state)
    {
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.SetLabel(text);
}
BENCHMARK(BM_MuparserFromText)->DenseRange(0, 2);

void BM_OursCached(benchmark::State& state)
{
    const QString text = QString::fromLatin1(kOurs[state.range(0)]);
    double value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Calculate::CalculateValue(text, value));
    state.SetLabel(kOurs[state.range(0)]);
}
BENCHMARK(BM_OursCached)->DenseRange(0, 2);

void BM_OursCachedText(benchmark::State& state)
{
    const QString text = QStringLiteral("1+2*3");
    for (auto _ : state)
        benchmark::DoNotOptimize(Calculate::Calculate(text));
}
BENCHMARK(BM_OursCachedText);

void BM_MuparserBytecode(benchmark::State& state)
{
    mu::Parser parser;
    parser.SetExpr("1+2*3");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(BM_MuparserBytecode);

} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-calculation"));

    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    const QString& tag = QVVariables::kFromEngineUnitTest;
    QVVariables::Set(VariableInstanceInformation(), QStringLiteral("W"), QStringLiteral("10,20,300,400"),
                     tag);
    QVVariables::Set(VariableInstanceInformation(), QStringLiteral("X"), QStringLiteral("7"), tag);
    QVVariables::Set(kScope, QStringLiteral("Local W"), QStringLiteral("10,20,300,400"), tag);
    QVVariables::Set(kScope, QStringLiteral("Local X"), QStringLiteral("7"), tag);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::ExecutionAllFinished();
    QVVariables::Finish();
    return 0;
}
