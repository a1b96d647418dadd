// Cost per item of a For Each over the lines of a 100,000-line text with an empty body, driven
// tick by tick on the test clock. Each item takes a poll of its own (the variable is set, an
// empty pass is started and seen to end), so wall time per item is bounded by the tick; the
// figure that matters is the executor's CPU time per item, which includes setting the variable.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "Actions/ControlFlow/AFor.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Collections/CLinesInCollection.h"
#include "Defines/QVVariables.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"

namespace
{
constexpr int kLines = 100000;

void BM_ForEachLine(benchmark::State& state)
{
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);

    QString text;
    text.reserve(kLines * 12);
    for (int i = 0; i < kLines; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    auto lines = std::make_unique<CLinesInCollection>();
    lines->mSource.SetSourceType(ActionTextSourceType::kText);
    lines->mSource.SetText(text, kNothing);
    auto loop = std::make_unique<AFor>();
    loop->SetVariable(QStringLiteral("Line"));
    loop->GetCollections().AppendCollection(std::move(lines));
    HActionList list;
    list.AppendAction(std::move(loop));

    for (auto _ : state)
    {
        HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                                  QStringLiteral("Bench"), QString(), QStringLiteral("Bench"),
                                                  list, QUuid());
        do
            clock->Advance(0.001);
        while (HExecuteActionListManager::IsExecuting());
    }
    Platform::Clock::Install(nullptr);
    state.counters["per_item"] = benchmark::Counter(
        double(state.iterations()) * kLines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ForEachLine)->Iterations(3)->Unit(benchmark::kMillisecond);
// The same with the variable store's writer thread counted too.
BENCHMARK(BM_ForEachLine)
    ->Name("BM_ForEachLine_Process")
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Preferences, logs and the variable database go to a throw-away home.
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    return 0;
}
