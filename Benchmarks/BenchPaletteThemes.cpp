// Palette themes: measuring and drawing one 1,000-cell matrix (ten columns; each cell an icon,
// a name and a trigger text) with "Evening", the way a palette window lays out and paints its
// content: a cell size for every entry, the view size, the background and every cell. Beside it
// the bare peer (Peers/BarePaletteCells.cpp), a plain QPainter program in a process of its own,
// measures and draws the same 1,000 cells with drawImage and drawText. The two alternate, one
// drawing each per iteration, so that both meet the same load; the first of each is not
// counted (fonts and glyph caches fill then). The same theme object draws every iteration, as
// a palette's theme redraws its window until the settings change, so ours shapes each name
// once while the peer's drawText shapes it at every drawing.
// Then a repeated updateDetails with an unchanged theme text and opacity, which every colour
// and fill request of a data-driven theme makes first.
//   Benchmarks/BenchPaletteThemes
// Counters: ours_median_ms, peer_median_ms, ratio (of the medians).
#include "BenchGuiSupport.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <QImage>
#include <QPainter>

#include "MFramework/ThemedPaletteThemeCustom.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kCells = 1000;
constexpr int kColumns = 10;

struct Matrix : ThemedPaletteMatrix
{
    int64_t numberOfColumns() const override { return kColumns; }
    int64_t numberOfRows() const override { return kCells / kColumns; }
    void setFrame(const QRectF& f) override { frame = f; }
    void setCellSize(const QSizeF& s) override { cellSize = s; }
    void deselectAllCells() override {}
    QRectF frame;
    QSizeF cellSize;
};

ThemedPaletteInfo EveningInfo()
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mTheme = QStringLiteral("Evening");
    info.mUseTrigger = true;
    info.mColumns = kColumns;
    return info;
}

void BM_EveningMatrixOfThousandCells(benchmark::State& state)
{
    QStringList titles, triggers;
    for (int i = 0; i < kCells; ++i)
    {
        titles << QStringLiteral("Macro number %1").arg(i);
        triggers << QStringLiteral("⌃⌥%1").arg(i % 100);
    }
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 110, 220));
    const auto theme = GetThemedPaletteThemes(EveningInfo());
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_PALETTE_CELLS), QStringList());
    if (!peer.waitForStarted(10000))
    {
        state.SkipWithError("the bare peer did not start");
        return;
    }
    auto peerDrawing = [&peer]() -> double
    {
        peer.write("draw\n");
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
        QSizeF cellSize(0, 0);
        for (int i = 0; i < kCells; ++i)
            cellSize = cellSize.expandedTo(theme->cellSizeForTitle(titles[i], triggers[i]));
        Matrix matrix;
        const QSizeF viewSize = theme->viewSizeForTitle(QStringLiteral("Macros"), cellSize, matrix, nullptr, nullptr);
        QImage image(viewSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        ThemedPaletteBoundsView view(viewSize);
        theme->drawRect(painter, view.bounds(), view, QStringLiteral("Macros"), false);
        const double top = viewSize.height() - matrix.frame.y() - matrix.frame.height();
        for (int i = 0; i < kCells; ++i)
        {
            const QRectF cell(matrix.frame.x() + (i % kColumns) * matrix.cellSize.width(),
                              top + (i / kColumns) * matrix.cellSize.height(), matrix.cellSize.width(),
                              matrix.cellSize.height());
            theme->drawCellWithFrame(painter, cell, titles[i], uint64_t(i % 7), icon, triggers[i], i == 17);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const double peerMs = peerDrawing();
        state.ResumeTiming();
        if (peerMs < 0)
        {
            state.SkipWithError("the bare peer did not answer");
            return;
        }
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
    const double ours = Median(times);
    const double peerMs = Median(peerTimes);
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? ours / peerMs : 0;
}
BENCHMARK(BM_EveningMatrixOfThousandCells)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_UpdateDetailsWithAnUnchangedKey(benchmark::State& state)
{
    auto theme = GetThemedPaletteThemes(EveningInfo());
    auto* custom = dynamic_cast<ThemedPaletteThemeStandardCustomWithString*>(theme.get());
    if (!custom)
    {
        state.SkipWithError("Evening is not a data-driven theme");
        return;
    }
    custom->updateDetails();
    for (auto _ : state)
    {
        custom->updateDetails();
        benchmark::DoNotOptimize(custom->details().frame);
    }
}
BENCHMARK(BM_UpdateDetailsWithAnUnchangedKey);
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QVBenchmarkHome home;
    return QVRunGuiBenchmarks(argc, argv);
}
