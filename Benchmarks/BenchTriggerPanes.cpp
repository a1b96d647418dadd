// A trigger row of the macro editor switching its trigger from a hot key to a periodic trigger
// until it is painted: the hot-key pane taken out, the periodic pane built from its layout,
// filled and slid in (its animation run to the end on a test clock), and the editor pane drawn.
// Beside a bare Qt program (Peers/BareTriggerPane.cpp, a process of its own in the same run) that
// replaces a group of widgets of the same size and kinds in code and paints it.
//   Benchmarks/BenchTriggerPanes   (offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchMacrosWindowWorld.h"
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>

#include "HIFramework/RyViewAnimation.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/AddRemoveTriggerEntryController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "Platform/Clock.h"
#include "Triggers/TTriggerFactory.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "QVBuiltPaths.h"

namespace
{
QString BenchTriggerUID(int n)
{
    return QStringLiteral("7E8E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

void SwitchATriggerRowFromHotKeyToPeriodicUntilPainted(benchmark::State& state)
{
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);
    InstallMacrosWindowWorld();
    TriggerEditorRegistry::InstallTriggerEditors();
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(38)},
                             {QStringLiteral("Modifiers"), qint64(2304)}};
    auto domain = std::make_unique<MMacroDomain>();
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{QVariantMap{{QStringLiteral("UID"), BenchTriggerUID(1)},
                                              {QStringLiteral("Name"), QStringLiteral("Work")},
                                              {QStringLiteral("Macros"),
                                               QVariantList{QVariantMap{{QStringLiteral("UID"), BenchTriggerUID(101)},
                                                                        {QStringLiteral("Name"), QStringLiteral("Macro")},
                                                                        {QStringLiteral("Triggers"), QVariantList{hotKey}},
                                                                        {QStringLiteral("Actions"), QVariantList()}}}}}}}},
        std::nullopt);
    MacrosWindowController* window = MacrosWindowController::Create({{QStringLiteral("EditState"), true}});
    MacroEditDetailController* pane = window ? window->macroEditDetailController() : nullptr;
    if (!pane || !pane->view())
    {
        state.SkipWithError("the window or its macro editor did not load");
        return;
    }
    window->showMacroEditDetail();
    pane->setMacro(MMacroSerializedObject::FindMacroByUID(BenchTriggerUID(101)));
    auto* row = qobject_cast<AddRemoveTriggerEntryController*>(pane->triggersController()->entryControllerAtIndex(0));
    if (!row)
    {
        state.SkipWithError("the editor shows no trigger row");
        return;
    }
    const auto hotKeyTrigger = TBaseTrigger::CreateFromPropertyList(hotKey);
    const auto periodic = TTriggerFactory::GetTriggerFactory(kTriggerTypePeriodic)->CreateTrigger();
    const auto settle = [&]
    {
        for (int i = 0; i < 200 && RyViewAnimation::animationInProgress(); ++i)
            clock->Advance(0.05);
    };
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    bool switched = true;
    for (auto _ : state)
    {
        // Untimed: back to a hot key, so that each round replaces the pane.
        row->setTrigger(*hotKeyTrigger);
        settle();
        QElapsedTimer timer;
        timer.start();
        row->setTrigger(*periodic);
        settle();
        pane->view()->render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        switched = switched && row->triggerEditor() && row->triggerEditor()->trigger() &&
                   row->triggerEditor()->trigger()->GetTriggerType() == kTriggerTypePeriodic;
    }
    delete window;
    domain.reset();
    TTriggerManagerDomain::Terminate();
    Platform::XDesktop::Install(nullptr);
    Platform::Clock::Install(nullptr);
    if (!switched)
    {
        state.SkipWithError("the row did not show the periodic pane");
        return;
    }
    const double ours = Median(times);
    const double peer = PeerMedianMsWithFile(QString::fromUtf8(QV_BARE_TRIGGER_PANE), QStringLiteral("value.txt"),
                                             QStringLiteral("1"), int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(SwitchATriggerRowFromHotKeyToPeriodicUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
