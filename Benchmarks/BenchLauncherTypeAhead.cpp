// The application launcher's type-ahead over 2,000 applications: one key typed after a pause
// (a fresh TypeAhead), its best match over the strip's names, the strip's reselection and its
// repaint, offscreen, in the launcher's strip of the size the launcher gives it. Beside it, the
// bare peer (Peers/BareLauncherSearch.cpp): a QListView of the same names and icons in a process
// of its own, keyboardSearch of the same key and a repaint; its figures are reported as manual
// times of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchGuiSupport.h"
#include "Peers/IconGridImages.h"
#include "Peers/LauncherNames.h"
#include "Utility/Text/TypeAhead.h"
#include "Views/QVCoverFlowView.h"

namespace
{
constexpr int kApplications = 2000;
constexpr int kRounds = 100;

// `repaint` false: the match and the reselection alone, to show where the time goes.
void LauncherTypeAhead(benchmark::State& state, bool repaint)
{
    QVCoverFlowView strip(QRectF(0, 0, 1800, 326));
    strip.setShowsLabels(true);
    strip.setShowsScrollBar(true);
    strip.setItemSize(QSizeF(256, 256));
    std::vector<QVCoverFlowView::Item> content;
    const QStringList names = LauncherBenchmarkNames(kApplications);
    for (int i = 0; i < kApplications; ++i)
        content.push_back(QVCoverFlowView::Item{[i] { return IconGridImage(i % 26); }, names[i]});
    strip.setContent(std::move(content));
    strip.setSelectionIndex(0);
    strip.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state)
    {
        TypeAhead typed;
        typed.addCharacterIgnoringModifiers(char16_t(u'a' + round++ % 26));
        const std::optional<size_t> match = typed.bestMatchIndex(
            strip.count(), [&strip](size_t i) -> std::optional<QString> { return strip.nameAt(i); });
        if (match)
            strip.setSelectionIndex(int(*match));
        if (repaint)
            strip.repaint();
    }
}

void BM_LauncherTypeAheadOneKey2000(benchmark::State& state)
{
    LauncherTypeAhead(state, true);
}
BENCHMARK(BM_LauncherTypeAheadOneKey2000)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_LauncherTypeAheadOneKey2000NoRepaint(benchmark::State& state)
{
    LauncherTypeAhead(state, false);
}
BENCHMARK(BM_LauncherTypeAheadOneKey2000NoRepaint)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QListViewKeyboardSearch2000(benchmark::State& state)
{
    ReplayPeerTimes(state, QStringLiteral(QV_BARE_LAUNCHER_SEARCH),
                    {QString::number(kApplications), QString::number(kRounds)}, 120000);
}
BENCHMARK(BM_Peer_QListViewKeyboardSearch2000)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    return QVRunBenchmarks(argc, argv);
}
