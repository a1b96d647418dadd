// Switching the selected macro of an edit-state Macros window to a macro of 200 actions until its
// editor pane is drawn: the pane given the macro (name, icon, enable line, trigger rows, snippet,
// one row per action) and the pane drawn at its size. The peer (Peers/BareActionTitleRows.cpp)
// builds a QScrollArea of 200 QLabel rows of the same titles and draws it, in a process of its
// own in the same run.
//   Benchmarks/BenchMacroEditDetail   (offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchSupport.h"
#include "BenchMacrosWindowWorld.h"
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "QVBuiltPaths.h"

namespace
{
QString BenchEditUID(int n)
{
    return QStringLiteral("7E8B0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

void SwitchToAMacroOf200ActionsDrawnInEditState(benchmark::State& state)
{
    InstallMacrosWindowWorld();
    const QVariantList actions = CommentActions(200);
    const auto macro = [](int n, const QVariantList& list) {
        return QVariantMap{{QStringLiteral("UID"), BenchEditUID(n)},
                           {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(n)},
                           {QStringLiteral("Triggers"),
                            QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                                     {QStringLiteral("KeyCode"), qint64(38)},
                                                     {QStringLiteral("Modifiers"), qint64(2304)}}}},
                           {QStringLiteral("Actions"), list}};
    };
    auto domain = std::make_unique<MMacroDomain>();
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{QVariantMap{{QStringLiteral("UID"), BenchEditUID(1)},
                                              {QStringLiteral("Name"), QStringLiteral("Work")},
                                              {QStringLiteral("Macros"), QVariantList{macro(101, actions), macro(102, {})}}}}}},
        std::nullopt);
    MacrosWindowController* window = MacrosWindowController::Create({{QStringLiteral("EditState"), true}});
    MacroEditDetailController* pane = window ? window->macroEditDetailController() : nullptr;
    if (!pane || !pane->view())
    {
        state.SkipWithError("the window or its macro editor did not load");
        return;
    }
    window->showMacroEditDetail();
    MMacro* large = MMacroSerializedObject::FindMacroByUID(BenchEditUID(101));
    MMacro* small = MMacroSerializedObject::FindMacroByUID(BenchEditUID(102));
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state)
    {
        // Untimed: another macro first, so each round builds the rows afresh.
        pane->setMacro(small);
        QElapsedTimer timer;
        timer.start();
        pane->setMacro(large);
        pane->view()->render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    QStringList titles;
    for (const auto& action : *large->GetActionList())
        titles << action->GetActionDescriptionString();
    const bool shown = pane->rootActionViewListController()->rows().size() == 200;
    delete window;
    domain.reset();
    TTriggerManagerDomain::Terminate();
    Platform::XDesktop::Install(nullptr);
    if (!shown)
    {
        state.SkipWithError("the pane did not show the 200 actions");
        return;
    }
    const double ours = Median(times);
    const double peer = PeerMedianMsWithFile(QString::fromUtf8(QV_BARE_ACTION_TITLE_ROWS), QStringLiteral("titles.txt"),
                                             titles.join(u'\n'), int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(SwitchToAMacroOf200ActionsDrawnInEditState)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
