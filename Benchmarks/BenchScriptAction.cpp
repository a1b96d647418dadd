// A trivial shell-script action (DoAction to completion through the executor) against a bare
// QProcess running "/bin/sh -c true", and the cost of building a script's environment from
// 10,000 variables. The action's figure includes its temporary script file and the executor's
// ticks; the target is at most 1.5 times the bare process.
//
// Three action figures: a run that starts the executor (whose first tick comes 10 ms after it
// starts, so that figure is mostly that wait), a run while another macro keeps the executor
// going (the case of a script step inside a running macro), and the action by itself, DoAction
// and completion polls with no executor. Beside the bare "/bin/sh -c true", the same process
// chain as a text script's, bare, for what is left to the action and the executor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "Actions/ControlFlow/APause.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Scripts/AExecuteBaseScript.h"
#include "Actions/Sources/AsyncNSTask.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
// The wall time of each run, for the median beside the mean: on a shared machine a few runs
// that wait for a CPU move the mean far more than the typical run.
class RunTimes
{
public:
    explicit RunTimes(benchmark::State& state) : mState(state) {}
    ~RunTimes()
    {
        if (mTimes.empty())
            return;
        std::sort(mTimes.begin(), mTimes.end());
        mState.counters["median_ms"] = mTimes[mTimes.size() / 2];
    }
    template <typename Run> void Time(Run&& run)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        mTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

private:
    benchmark::State& mState;
    std::vector<double> mTimes;
};

void BM_ShellScriptAction(benchmark::State& state)
{
    HActionList list;
    auto action = std::make_unique<AExecuteShellScript>();
    action->SetScriptText(QStringLiteral("true"));
    action->SetDisplayKind(kDisplayResultsNone);
    list.AppendAction(std::move(action));
    RunTimes times(state);
    for (auto _ : state)
        times.Time(
            [&]
            {
                HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                                          QStringLiteral("Bench"), QString(), QStringLiteral("Bench"),
                                                          list, QUuid());
                while (HExecuteActionListManager::IsExecuting())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
}
BENCHMARK(BM_ShellScriptAction)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

std::unique_ptr<AExecuteShellScript> TrivialScript()
{
    auto action = std::make_unique<AExecuteShellScript>();
    action->SetScriptText(QStringLiteral("true"));
    action->SetDisplayKind(kDisplayResultsNone);
    return action;
}

void BM_ShellScriptActionInRunningExecutor(benchmark::State& state)
{
    // Another macro pauses for the whole benchmark, so the executor is ticking already.
    HActionList hold;
    auto pause = std::make_unique<APause>();
    pause->SetPauseTime(QStringLiteral("3600"));
    hold.AppendAction(std::move(pause));
    HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"), QStringLiteral("Hold"), QString(),
                                              QStringLiteral("Hold"), hold, QUuid());
    HActionList list;
    list.AppendAction(TrivialScript());
    {
        RunTimes times(state);
        for (auto _ : state)
            times.Time(
                [&]
                {
                    const QUuid tracking = QUuid::createUuid();
                    HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                                              QStringLiteral("Bench"), QString(),
                                                              QStringLiteral("Bench"), list, tracking);
                    while (HExecuteActionListManager::IsExecuting(tracking))
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                });
    }
    HExecuteActionListManager::CancelAllExecution();
    while (HExecuteActionListManager::IsExecuting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
BENCHMARK(BM_ShellScriptActionInRunningExecutor)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShellScriptActionAlone(benchmark::State& state)
{
    RunTimes times(state);
    for (auto _ : state)
        times.Time(
            [&]
            {
                auto action = TrivialScript();
                action->DoAction();
                while (!action->IsActionCompleted())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
}
BENCHMARK(BM_ShellScriptActionAlone)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The runner alone, without the executor's ticks: launch, report.
void BM_RunnerAlone(benchmark::State& state)
{
    struct Receiver : AsyncNSTaskInterface
    {
        void FinishedWithData(AsyncNSTask&, const QByteArray&, const QByteArray&) override { done = true; }
        bool done = false;
    };
    RunTimes times(state);
    for (auto _ : state)
        times.Time(
            [&]
            {
                Receiver receiver;
                AsyncNSTask task(&receiver);
                task.Launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("true")});
                while (!receiver.done)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
}
BENCHMARK(BM_RunnerAlone)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareProcess(benchmark::State& state)
{
    RunTimes times(state);
    for (auto _ : state)
        times.Time(
            []
            {
                QProcess process;
                process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("true")});
                process.waitForFinished();
            });
}
BENCHMARK(BM_BareProcess)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The process chain a text script runs as, bare: "/bin/sh -c 'exec "$0"'" with a file holding
// "true", which the kernel refuses to execute (it has no interpreter line), so the shell runs it
// with a second shell. The action cannot be quicker than this chain; the file is written once.
void BM_BareProcessOfScriptFile(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("script"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("true");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    RunTimes times(state);
    for (auto _ : state)
        times.Time(
            [&]
            {
                QProcess process;
                process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\""), path});
                process.waitForFinished();
                if (process.exitCode() != 0)
                    state.SkipWithError("the script file did not run");
            });
}
BENCHMARK(BM_BareProcessOfScriptFile)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnvironmentOf10000Variables(benchmark::State& state)
{
    const VariableInstanceInformation global;
    for (int i = 0; i < 10000; ++i)
        QVVariables::Set(global, QStringLiteral("Bench Var %1").arg(i), QStringLiteral("value %1").arg(i),
                         QVVariables::kFromEngineUnitTest);
    for (auto _ : state)
        benchmark::DoNotOptimize(AsyncNSTask::EnvironmentFor(global, AsyncNSTask::IncludeAllVariables()));
}
BENCHMARK(BM_EnvironmentOf10000Variables)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Preferences, variables and logs go to a throw-away home.
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
