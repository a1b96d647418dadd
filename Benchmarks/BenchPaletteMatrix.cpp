// Rebuilding a palette's matrix of 1,000 macro entries (names, icons and trigger texts, ten
// columns) after a new entry list: SetMacroPaletteItemList then UpdateForListView, which maps
// every entry to its cell and measures every title through the theme. Beside it, the bare peer
// (Peers/BarePaletteList.cpp), a QListView over a QStandardItemModel of the same titles and
// icons in a process of its own, made anew and laid out; the two alternate so both meet the
// same load. Counters: ours_median_ms, peer_median_ms, ratio (of the medians).
#include "BenchGuiSupport.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <QProcess>

#include "HIFramework/QVView.h"
#include "Macros/MMacro.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Themed/ThemedPaletteController.h"
#include "QVBuiltPaths.h"

namespace
{
void BM_MatrixOfThousandEntriesBesideAListView(benchmark::State& state)
{
    ThemedPaletteThemeStandard::InstallThemes();
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 110, 220));
    // Entries name their macros: each cell asks its macro for its name, icon and hot key.
    std::vector<MacroPaletteItem> items;
    for (int i = 0; i < 1000; ++i)
    {
        const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                 {QStringLiteral("KeyCode"), qint64(i % 50)},
                                 {QStringLiteral("Modifiers"), qint64(0x1800)}};
        auto macro = std::make_shared<MMacro>(QVariant(QVariantMap{
            {QStringLiteral("Name"), QStringLiteral("Macro number %1").arg(i)},
            {QStringLiteral("UID"), QStringLiteral("BENCH-%1").arg(i)},
            {QStringLiteral("Triggers"), QVariantList{hotKey}},
            {QStringLiteral("Actions"), QVariantList()}}));
        items.push_back(MMacro::LoosePaletteItem(std::move(macro)));
    }
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mUseTrigger = true;
    info.mColumns = 10;
    ThemedPaletteController content;
    content.SetTheme(info);

    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_PALETTE_LIST), QStringList());
    if (!peer.waitForStarted(10000))
        return state.SkipWithError("the bare peer did not start");
    const auto peerBuild = [&peer]() -> double {
        peer.write("build\n");
        while (!peer.canReadLine())
            if (!peer.waitForReadyRead(30000))
                return -1;
        return peer.readLine().trimmed().toDouble() / 1e6;
    };
    std::vector<double> times, peerTimes;
    bool first = true;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        content.SetMacroPaletteItemList(items);
        const QSizeF size = content.UpdateForListView(true);
        benchmark::DoNotOptimize(size);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const double peerMs = peerBuild();
        state.ResumeTiming();
        if (peerMs < 0)
            return state.SkipWithError("the bare peer did not answer");
        if (!first)
        {
            times.push_back(ms);
            peerTimes.push_back(peerMs);
        }
        first = false;
    }
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
    if (times.empty())
        return;
    state.counters["ours_median_ms"] = Median(times);
    state.counters["peer_median_ms"] = Median(peerTimes);
    state.counters["ratio"] = Median(peerTimes) > 0 ? Median(times) / Median(peerTimes) : 0;
    state.counters["rebuilds"] = content.matrixRebuilds();
}
BENCHMARK(BM_MatrixOfThousandEntriesBesideAListView)->Unit(benchmark::kMillisecond)->MinTime(2);
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QVBenchmarkHome home;
    return QVRunGuiBenchmarks(argc, argv);
}
