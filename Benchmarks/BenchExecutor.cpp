// Cost of one executor tick with 1 to 10,000 running lists of instant actions: every
// entry sees its action complete and starts the next one in each tick; and with lists that each
// wait on one action (polled, its time-out checked). The figure that matters is the time per
// entry per tick.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"

namespace
{
// What the benchmark's actions share: nothing stored, cloned by copying.
template <typename Derived>
class BenchAction : public HBaseAction
{
public:
    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class InstantAction final : public BenchAction<InstantAction>
{
public:
    HActionType GetActionType() const override { return HActionType::Comment; }
    float DoAction() override
    {
        ++mRuns;
        return 0;
    }
    bool IsActionCompleted() override { return true; }

private:
    int mRuns = 0;
};

// An action that runs for as long as the benchmark: each tick polls it and checks its time-out.
class WaitingAction final : public BenchAction<WaitingAction>
{
public:
    // A type whose row gives it a time-out, as most actions that wait have.
    HActionType GetActionType() const override { return HActionType::ExecuteShellScript; }
    float DoAction() override { return 0; }
    bool IsActionCompleted() override { return false; }
};

constexpr int kActionsPerList = 200;

void BM_ExecutorTick(benchmark::State& state)
{
    const int entries = int(state.range(0));
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);
    HActionList list;
    for (int i = 0; i < kActionsPerList; ++i)
        list.AppendAction(std::make_unique<InstantAction>());

    auto start = [&] {
        for (int i = 0; i < entries; ++i)
            HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"), QStringLiteral("Bench"),
                                                      QString(), QStringLiteral("Bench"), list, QUuid());
        clock->Advance(0.01); // the first tick starts every list's first action
    };

    start();
    int64_t ticks = 0;
    for (auto _ : state)
    {
        if (!HExecuteActionListManager::IsExecuting())
        {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
        clock->Advance(0.001);
        ++ticks;
    }
    HExecuteActionListManager::CancelAllExecution();
    clock->Advance(0.01);
    Platform::Clock::Install(nullptr);
    state.counters["per_entry_ns"] =
        benchmark::Counter(double(ticks) * entries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExecutorTick)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with every list waiting on its one action: the cost of an entry with nothing to do.
void BM_ExecutorTickWaiting(benchmark::State& state)
{
    const int entries = int(state.range(0));
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);
    HActionList list;
    list.AppendAction(std::make_unique<WaitingAction>());
    for (int i = 0; i < entries; ++i)
        HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"), QStringLiteral("Bench"),
                                                  QString(), QStringLiteral("Bench"), list, QUuid());
    clock->Advance(0.01);
    int64_t ticks = 0;
    for (auto _ : state)
    {
        clock->Advance(0.001);
        ++ticks;
    }
    HExecuteActionListManager::CancelAllExecution();
    clock->Advance(0.01);
    Platform::Clock::Install(nullptr);
    state.counters["per_entry_ns"] =
        benchmark::Counter(double(ticks) * entries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExecutorTickWaiting)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Preferences and logs go to a throw-away home.
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    // A thousand simultaneous lists is the point here, not the safety limit.
    QVPreferences::Set(QVPreferences::kMaximumSimultaneousMacrosID, uint32_t(100000));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
