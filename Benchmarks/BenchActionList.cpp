// Creating, saving and cloning a list of 10,000 actions: the work of loading a macro file's
// actions, writing them back, and the clone the executor makes of every list it runs.
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Actions/Framework/HActionList.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
constexpr int kActions = 10000;

// A realistic mix: plain actions with a few keys and base settings, and every tenth a group
// holding two actions.
QVariantList MakeActions()
{
    const char* const types[] = {"InsertText", "Pause", "SimulateKeystroke", "SetVariableToText", "ExecuteMacro",
                                 "ActivateApplication", "Comment", "SearchReplace", "Notification"};
    QVariantList actions;
    actions.reserve(kActions);
    for (int i = 0; actions.size() < kActions; ++i)
    {
        QVariantMap action{{"MacroActionType", types[i % 9]},
                           {"ActionUID", qint64(1000 + i)},
                           {"Text", QStringLiteral("Some text %Variable%Name% number %1").arg(i)},
                           {"Action", "ByPasting"}};
        if (i % 4 == 0)
            action.insert("ActionName", QStringLiteral("Step %1").arg(i));
        if (i % 10 == 9)
            action = QVariantMap{{"MacroActionType", "Group"},
                                 {"ActionUID", qint64(1000 + i)},
                                 {"TimeOutAbortsMacro", true},
                                 {"Actions", QVariantList{QVariantMap{{"MacroActionType", "Pause"}, {"Time", "0.5"}},
                                                          QVariantMap{{"MacroActionType", "Log"}, {"Text", "x"}}}}};
        actions.append(action);
    }
    return actions;
}

void BM_CreateActionList(benchmark::State& state)
{
    const QVariantList actions = MakeActions();
    for (auto _ : state)
    {
        HActionList list(actions);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_CreateActionList)->Unit(benchmark::kMillisecond);

void BM_SaveActionList(benchmark::State& state)
{
    const HActionList list(MakeActions());
    for (auto _ : state)
    {
        QVariantList saved = list.CopyActionsToPropertyList();
        benchmark::DoNotOptimize(saved.size());
    }
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_SaveActionList)->Unit(benchmark::kMillisecond);

void BM_CloneActionList(benchmark::State& state)
{
    const HActionList list(MakeActions());
    for (auto _ : state)
    {
        auto clone = list.Clone();
        benchmark::DoNotOptimize(clone->Count());
    }
    state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_CloneActionList)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
