// The summary of a whole macro of 200 actions nested five deep (Group, If, For Each, While,
// Repeat, each holding leaf actions and the next container), as the editor's pane shows it:
// the macro summary built with every nested summary, set into a QTextBrowser, laid out and
// drawn. The peer is the bare Qt program of the action summaries (Peers/BareSummaryBrowser.cpp)
// given the same final HTML, in a process of its own in the same run.
//   Benchmarks/BenchMacroSummary   (both use the offscreen platform)
// Counters: ours_median_ms, build_median_ms (the HTML alone), peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchSummarySupport.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "Descriptions/Macros/MacroSummaries.h"
#include "Engine/QVInstallHooks.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Platform.h"

namespace
{
QVariantMap Leaf(int index)
{
    if (index % 2 == 0)
        return {{"MacroActionType", "Comment"}, {"Title", QStringLiteral("Step %1").arg(index)}, {"Text", ""}};
    return {{"MacroActionType", "Pause"}, {"Time", "0.5"}};
}

// 39 leaves and the next container at each of five levels: 200 actions.
QVariantList Level(int depth, int& counter)
{
    QVariantList actions;
    for (int i = 0; i < 39; ++i)
        actions << Leaf(counter++);
    if (depth == 5)
    {
        actions << Leaf(counter++);
        return actions;
    }
    const QVariantMap calculation{{"ConditionList", QVariantList{QVariantMap{{"ConditionType", "Calculation"}, {"Text", "1"}}}},
                                  {"ConditionListMatch", "All"}};
    const QVariantList inner = Level(depth + 1, counter);
    switch (depth)
    {
    case 1:
        actions << QVariantMap{{"MacroActionType", "IfThenElse"}, {"Conditions", calculation}, {"ThenActions", inner},
                               {"ElseActions", QVariantList{}}};
        break;
    case 2:
        actions << QVariantMap{{"MacroActionType", "For"}, {"Variable", "Item"},
                               {"Collections", QVariantMap{{"CollectionList", QVariantList{QVariantMap{{"CollectionType", "Range"}}}}}},
                               {"Actions", inner}};
        break;
    case 3:
        actions << QVariantMap{{"MacroActionType", "While"}, {"Conditions", calculation}, {"Actions", inner}};
        break;
    default:
        actions << QVariantMap{{"MacroActionType", "Repeat"}, {"CountExpression", "2"}, {"Actions", inner}};
        break;
    }
    return actions;
}

QVariantMap GroupOfOneNestedMacro()
{
    int counter = 0;
    const QVariantList actions{QVariantMap{{"MacroActionType", "Group"}, {"Actions", Level(1, counter)}}};
    const QVariantMap macro{{"Name", "Nested"}, {"UID", "5B1A0000-0000-4000-8000-0000000000B1"},
                            {"Triggers", QVariantList{QVariantMap{{"MacroTriggerType", "HotKey"}, {"KeyCode", 0},
                                                                  {"Modifiers", 256}, {"FireType", "Pressed"}}}},
                            {"Actions", actions}};
    return {{"Name", "Bench"}, {"UID", "5B1A0000-0000-4000-8000-0000000000B0"}, {"Macros", QVariantList{macro}}};
}

void MacroSummaryOf200NestedActionsLaidOut(benchmark::State& state)
{
    MMacroGroup group(GroupOfOneNestedMacro());
    MMacro* macro = nullptr;
    group.DoForEveryMacro([&](MMacro* each) { macro = each; });
    if (!macro)
    {
        state.SkipWithError("the macro did not load");
        return;
    }
    TimeSummaryRounds(state, [&] { return MacroSummaries::MacroDisplayHTML(*macro); });
}
BENCHMARK(MacroSummaryOf200NestedActionsLaidOut)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
