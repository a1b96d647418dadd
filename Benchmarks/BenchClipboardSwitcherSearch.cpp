// One search key in the clipboard switcher over a history of 999 one-line clipboards: the panel
// built from its layout on the offscreen platform, its search field given the key and the list
// reloaded with the matcher, without animation, and drawn. Each round first empties the search
// and reloads (untimed). Beside it, the bare peer (Peers/BareClipboardFilter.cpp): a QListView of
// the same summaries and icons behind a QSortFilterProxyModel in a process of its own, timing the
// same key as the proxy's filter, laid out and repainted; its figures are reported as manual
// times of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchGuiSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/XClipboardHistory.h"
#include "Peers/ClipboardSwitcherSummaries.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kEntries = 999;
constexpr int kRounds = 50;

bool FillHistory()
{
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, qint64(kEntries + 10));
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    for (int i = kEntries - 1; i >= 0; --i)
    {
        if (!pasteboard->Write({{Platform::Utf8TextMimeType(), ClipboardSwitcherSummary(i).toUtf8()}}))
            return false;
        XClipboardHistory::Sync();
    }
    return XClipboardHistory::Count() == kEntries;
}

void BM_ClipboardSwitcherOneSearchKey(benchmark::State& state)
{
    if (!FillHistory())
        return state.SkipWithError("the history did not fill");
    if (!ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false))
        return state.SkipWithError("the switcher did not open");
    ClipboardSwitcherWindowController* panel = ClipboardSwitcherWindowController::Current();
    if (!panel || !panel->searchField())
        return state.SkipWithError("the switcher did not open");
    QApplication::processEvents();
    qsizetype shown = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        panel->searchField()->setStringValue(QString());
        panel->historyReloadData(false);
        panel->window()->repaint();
        state.ResumeTiming();
        panel->searchField()->setStringValue(ClipboardSwitcherSearchKey());
        panel->historyReloadData(false);
        panel->window()->repaint();
        shown = panel->clipboardViewList()->visibleSubviews().size();
    }
    state.counters["shown"] = double(shown);
    panel->closeWindow();
}
BENCHMARK(BM_ClipboardSwitcherOneSearchKey)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QSortFilterProxyModelOneKey(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_CLIPBOARD_FILTER),
                    {QString::number(kEntries), QString::number(kRounds)}, 120000);
}
BENCHMARK(BM_Peer_QSortFilterProxyModelOneKey)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    FontTextMeasurer::InstallIfPossible();
    return QVRunBenchmarks(argc, argv);
}
