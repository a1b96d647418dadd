// The summaries of a macro of 200 actions, as the editor's detail view shows them: each action's
// summary built (the template rendered with the shared engine, icons and swatches as cached data
// URLs), joined, set into a QTextBrowser, laid out and drawn. The peer is a bare Qt program
// (Peers/BareSummaryBrowser.cpp) that sets the same final HTML into a QTextBrowser and draws it;
// it runs in a process of its own in the same run. One warm summary is measured alone as well.
//   QT_QPA_PLATFORM= Benchmarks/BenchSummaries   (both use the offscreen platform)
// Counters: ours_median_ms, build_median_ms (the summaries alone), peer_median_ms (the bare
// program's median), ratio (ours / peer's).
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

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
// 200 actions of ten kinds, some named, some with notes or a colour label, some disabled.
std::unique_ptr<HActionList> MacroOf200Actions()
{
    const HActionType kinds[] = {HActionType::Comment,        HActionType::Pause,         HActionType::OCRImage,
                                 HActionType::ActivateApplication, HActionType::OpenURL,   HActionType::SetVariableToText,
                                 HActionType::ProgramSwitcher, HActionType::SimulateKeystroke, HActionType::Group,
                                 HActionType::ExecuteShellScript};
    auto list = std::make_unique<HActionList>();
    for (int i = 0; i < 200; ++i)
    {
        auto action = HBaseAction::CreateActionOfType(kinds[i % 10]);
        if (!action)
            continue;
        if (i % 3 == 0)
            action->SetActionName(QStringLiteral("Step %1 <of the macro>").arg(i));
        if (i % 7 == 0)
            action->SetActionNotes(QStringLiteral("Checked on Tuesday\nby the night shift"));
        if (i % 5 == 0)
            action->SetActionColor(static_cast<HActionColorType>(1 + i % 8));
        if (i % 11 == 0)
            action->SetIsActive(false);
        list->AppendAction(std::move(action));
    }
    return list;
}

void SummariesOf200ActionsLaidOutInATextBrowser(benchmark::State& state)
{
    const auto list = MacroOf200Actions();
    TimeSummaryRounds(state, [&] { return HBaseActionDescription::GetDisplayContent(*list).join(QString()); });
}
BENCHMARK(SummariesOf200ActionsLaidOutInATextBrowser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void OneWarmActionSummary(benchmark::State& state)
{
    auto action = HBaseAction::CreateActionOfType(HActionType::OCRImage);
    action->SetActionColor(kActionColorPurple);
    action->SetActionNotes(QStringLiteral("Read the invoice number"));
    benchmark::DoNotOptimize(HBaseActionDescription::ActionDisplayHTML(*action));
    for (auto _ : state)
        benchmark::DoNotOptimize(HBaseActionDescription::ActionDisplayHTML(*action));
}
BENCHMARK(OneWarmActionSummary)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
