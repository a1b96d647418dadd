// One debugger refresh with 200 running executions, every row changed (each execution's debug
// state flips between two refreshes, so every row's segments change): the executor's snapshot,
// matching rows to executions, updating each row in place, and the window's repaint. Beside it,
// the bare peer (Peers/BareDebuggerList.cpp): a QListView of 200 two-line rows from a
// QStandardItemModel in a process of its own, timing an update of every row and the repaint;
// its figures are reported as manual times of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "BenchGuiSupport.h"
#include "Debugger/MacroDebugger.h"
#include "Debugger/MacroDebuggerWindowController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "Views/ViewListItem.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kExecutions = 200;
constexpr int kRefreshes = 100;

// An action that runs until the benchmark cancels it.
class WaitingAction : public HBaseAction
{
public:
    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<WaitingAction>(*this); }
    HActionType GetActionType() const override { return HActionType::Comment; }
    QString GetActionDescriptionString() const override
    {
        return QStringLiteral("Waiting for the benchmark");
    }
    float DoAction() override { return 0; }
    bool IsActionCompleted() override { return false; }
};

void BM_DebuggerRefreshEveryRowChanged(benchmark::State& state)
{
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);
    // Past the default limit of 50 the executor cancels everything; a user may allow more.
    QVPreferences::Set(QVPreferences::kMaximumSimultaneousMacrosID, qint64(kExecutions + 50));
    HActionList list;
    list.AppendAction(std::make_unique<WaitingAction>());
    for (int i = 0; i < kExecutions; ++i)
        HExecuteActionListManager::PrivateExecute(kDisplayInList, QStringLiteral("Bench"),
                                                  QStringLiteral("Bench"), QString(),
                                                  QStringLiteral("Macro %1").arg(i), list, QUuid());
    for (int i = 0; i < 20; ++i)
        clock->Advance(0.001);
    // Measured on the offscreen platform, as the peer is.
    MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(true);
    MacroDebugger::StartDebugging();
    MacroDebuggerWindowController* window = MacroDebugger::WindowController();
    if (!window || HExecuteActionListManager::ExecutingList(kSortByOrder).size() != size_t(kExecutions))
    {
        state.SkipWithError("the debugger or the executions did not start");
        return;
    }
    bool paused = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        paused = !paused;
        HExecuteActionListManager::SetExecutionPausedAll(paused, QUuid());
        state.ResumeTiming();
        window->reload();
        window->window()->repaint();
    }
    state.counters["rows"] = double(window->debuggerViewList()->allSubviews().size());
    MacroDebugger::StopDebugging();
    HExecuteActionListManager::CancelAllExecution();
    for (int i = 0; i < 100 && HExecuteActionListManager::IsExecuting(); ++i)
        clock->Advance(0.001);
    QApplication::processEvents();
    Platform::Clock::Install(nullptr);
}
BENCHMARK(BM_DebuggerRefreshEveryRowChanged)->Unit(benchmark::kMillisecond)->Iterations(kRefreshes);

void BM_Peer_QListViewUpdateEveryRow(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_DEBUGGER_LIST),
                    {QString::number(kExecutions), QString::number(kRefreshes)}, 60000);
}
BENCHMARK(BM_Peer_QListViewUpdateEveryRow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRefreshes)
    ->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    return QVRunGuiBenchmarks(argc, argv);
}
