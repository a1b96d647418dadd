// The summary of a whole macro of 200 actions nested five deep (Group, If, For Each, While,
// Repeat, each holding leaf actions and the next container), as the editor's pane shows it:
// the macro summary built with every nested summary, set into a QTextBrowser, laid out and
// drawn. The peer is the bare Qt program of the action summaries (Peers/BareSummaryBrowser.cpp)
// given the same final HTML, in a process of its own in the same run.
//   Benchmarks/BenchMacroSummary   (both use the offscreen platform)
// Counters: ours_median_ms, build_median_ms (the HTML alone), peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchNestedMacro.h"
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
void MacroSummaryOf200NestedActionsLaidOut(benchmark::State& state)
{
    MMacroGroup group(BenchNestedMacro::GroupOfOneNestedMacro());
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
