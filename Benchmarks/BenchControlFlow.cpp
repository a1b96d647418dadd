// Cost of one pass of a While loop over a Calculation condition and a Comment, driven tick by
// tick on the test clock: each pass tests the condition, starts a nested execution of a copy of
// the body and runs the Comment. Every action takes a tick of its own by design, so wall time
// per pass is bounded by the tick; the figure that matters is the CPU time per pass.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "Actions/ControlFlow/AComment.h"
#include "Actions/ControlFlow/AWhile.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "Actions/Executor/HExecutorState.h"
#include "Conditions/CCalculationCondition.h"
#include "Conditions/CConditionList.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"

namespace
{
void BM_WhilePass(benchmark::State& state)
{
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);

    auto loop = std::make_unique<AWhile>();
    auto condition = std::make_unique<CCalculationCondition>();
    condition->LoadSubclassFromDictionary(QVariantMap{{QStringLiteral("Text"), QStringLiteral("2 > 1")}});
    loop->GetConditions().AppendCondition(std::move(condition));
    loop->GetActionList()->AppendAction(std::make_unique<AComment>());
    HActionList list;
    list.AppendAction(std::move(loop));
    HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                              QStringLiteral("Bench"), QString(), QStringLiteral("Bench"),
                                              list, QUuid());

    // A pass is counted when its nested execution appears beside the loop's own entry.
    bool inPass = false;
    const auto passStarted = [&]
    {
        const size_t entries = HExecutorState::Get().Executor()->Entries().size();
        const bool started = entries > 1 && !inPass;
        inPass = entries > 1;
        return started;
    };
    for (auto _ : state)
        while (true)
        {
            clock->Advance(0.001);
            if (passStarted())
                break;
        }
    HExecuteActionListManager::CancelAllExecution();
    clock->Advance(0.01);
    Platform::Clock::Install(nullptr);
    state.counters["per_pass_ns"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WhilePass)->Iterations(10000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Preferences and logs go to a throw-away home.
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
