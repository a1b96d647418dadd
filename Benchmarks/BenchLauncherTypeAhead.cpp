// The application launcher's type-ahead over 2,000 applications: one key typed after a pause
// (a fresh TypeAhead), its best match over the strip's names, the strip's reselection and its
// repaint, offscreen, in the launcher's strip of the size the launcher gives it. Beside it, the
// bare peer (Peers/BareLauncherSearch.cpp): a QListView of the same names and icons in a process
// of its own, keyboardSearch of the same key and a repaint, both as a list of small icons and as
// a strip-sized row of large ones; its figures are reported as manual times of the same run.
// BM_LauncherTypeAheadOneKey2000BesideQListView takes keys of both by turns, the peer kept
// running beside it, and compares their medians.
#include <benchmark/benchmark.h>

#include <numeric>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPainter>
#include <QWidget>

#include "BenchGuiSupport.h"
#include "Peers/IconGridImages.h"
#include "Peers/LauncherNames.h"
#include "Utility/Text/TypeAhead.h"
#include "Views/QVCoverFlowView.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kApplications = 2000;
constexpr int kRounds = 100;

// The launcher's strip of 2,000 applications, shown, the first selected.
struct LauncherStrip
{
    LauncherStrip()
    {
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
    }

    // One key typed after a pause: a fresh TypeAhead, its best match, the reselection and, with
    // `repaint`, the repaint.
    void Type(char16_t key, bool repaint)
    {
        TypeAhead typed;
        typed.addCharacterIgnoringModifiers(key);
        const std::optional<size_t> match = typed.bestMatchIndex(strip.typeAheadNames());
        if (match)
            strip.setSelectionIndex(int(*match));
        if (repaint)
            strip.repaint();
    }

    QVCoverFlowView strip{QRectF(0, 0, 1800, 326)};
};

// `repaint` false: the match and the reselection alone, to show where the time goes. Each key
// is the next letter, whose best match lies far from the last; with `keys` 2 the same two
// letters by turns, so the strip jumps back to items it has just shown.
void LauncherTypeAhead(benchmark::State& state, bool repaint, int keys = 26)
{
    LauncherStrip launcher;
    int round = 0;
    for (auto _ : state)
        launcher.Type(char16_t(u'a' + round++ % keys), repaint);
}

void BM_LauncherTypeAheadOneKey2000(benchmark::State& state)
{
    LauncherTypeAhead(state, true);
}
BENCHMARK(BM_LauncherTypeAheadOneKey2000)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_LauncherTypeAheadOneKey2000Repeated(benchmark::State& state)
{
    LauncherTypeAhead(state, true, 2);
}
BENCHMARK(BM_LauncherTypeAheadOneKey2000Repeated)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_LauncherTypeAheadOneKey2000NoRepaint(benchmark::State& state)
{
    LauncherTypeAhead(state, false);
}
BENCHMARK(BM_LauncherTypeAheadOneKey2000NoRepaint)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// The first key after the strip's content is set also collates its 2,000 names. Each round a
// fresh strip of the same names (the launcher opened again) and one key; the first round
// collates them afresh. `eachName` compares the key with each name instead, as before.
void FirstKeyAgain(benchmark::State& state, bool eachName)
{
    const QStringList names = LauncherBenchmarkNames(kApplications);
    int round = 0;
    for (auto _ : state)
    {
        QVCoverFlowView strip(QRectF(0, 0, 1800, 326));
        std::vector<QVCoverFlowView::Item> content;
        for (int i = 0; i < kApplications; ++i)
            content.push_back(QVCoverFlowView::Item{[i] { return IconGridImage(i % 26); }, names[i]});
        strip.setContent(std::move(content));
        TypeAhead typed;
        typed.addCharacterIgnoringModifiers(char16_t(u'a' + round++ % 26));
        if (eachName)
            benchmark::DoNotOptimize(typed.bestMatchIndex(
                strip.count(), [&strip](size_t i) -> std::optional<QString> { return strip.nameAt(i); }));
        else
            benchmark::DoNotOptimize(typed.bestMatchIndex(strip.typeAheadNames()));
    }
}

void BM_LauncherTypeAheadFirstKeyAgain2000(benchmark::State& state)
{
    FirstKeyAgain(state, false);
}
BENCHMARK(BM_LauncherTypeAheadFirstKeyAgain2000)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_LauncherTypeAheadFirstKeyAgain2000EachName(benchmark::State& state)
{
    FirstKeyAgain(state, true);
}
BENCHMARK(BM_LauncherTypeAheadFirstKeyAgain2000EachName)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// A held Tab in the application switcher's cover flow: fifty applications, the selection one
// further each time and the strip repainted, as each key repeat shows it. The peer is the same
// strip painted by QPainter alone, each image turned by a QTransform about the Y axis, in a
// bare widget of the same size.
constexpr int kStepItems = 50;

class BareTurnedStrip : public QWidget
{
public:
    BareTurnedStrip() { resize(1800, 326); }
    int selection = 0;
    std::vector<QImage> images;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double centre = width() / 2.0;
        for (int distance = 12; distance >= 0; --distance)
            for (const int offset : {-distance, distance})
            {
                const int i = selection + offset;
                if (i < 0 || i >= int(images.size()) || (distance == 0 && offset != 0))
                    continue;
                const double scale = offset == 0 ? 1 : 0.7;
                const double x = centre + (offset == 0 ? 0 : (offset > 0 ? 1 : -1) * (128 + 45) +
                                                                 (offset - (offset > 0 ? 1 : -1)) * 71.68);
                QTransform transform;
                transform.translate(x, 12 + 128);
                if (offset != 0)
                    transform.rotate(offset > 0 ? 60 : -60, Qt::YAxis);
                painter.setTransform(transform);
                painter.drawImage(QRectF(-128 * scale, -128 * scale, 256 * scale, 256 * scale), images[size_t(i)]);
                if (distance == 0)
                    break;
            }
    }
};

void BM_CoverFlowHeldTab50(benchmark::State& state)
{
    QVCoverFlowView strip(QRectF(0, 0, 1800, 326));
    strip.setItemSize(QSizeF(256, 256));
    std::vector<QVCoverFlowView::Item> content;
    for (int i = 0; i < kStepItems; ++i)
        content.push_back(QVCoverFlowView::Item{[i] { return IconGridImage(i % 26); }, QStringLiteral("App%1").arg(i)});
    strip.setContent(std::move(content));
    strip.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state)
    {
        strip.setSelectionIndex(step++ % kStepItems);
        strip.repaint();
    }
}
BENCHMARK(BM_CoverFlowHeldTab50)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QTransformStripHeldTab50(benchmark::State& state)
{
    BareTurnedStrip strip;
    for (int i = 0; i < kStepItems; ++i)
        strip.images.push_back(IconGridImage(i % 26).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    strip.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state)
    {
        strip.selection = step++ % kStepItems;
        strip.repaint();
    }
}
BENCHMARK(BM_Peer_QTransformStripHeldTab50)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QListViewKeyboardSearch2000(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_LAUNCHER_SEARCH),
                    {QString::number(kApplications), QString::number(kRounds)}, 120000);
}
BENCHMARK(BM_Peer_QListViewKeyboardSearch2000)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();

// Ours and the peer's by turns, so that both meet the machine as it is at the time: ten of our
// keys, then ten of the peer's (the list-of-small-icons peer, kept running and paced through its
// standard input), twenty times over; each key timed alone, both taking the same letters in the
// same order. Reported: the medians and means of each side's keys and their ratios.
constexpr int kPairedBatch = 10;

void BM_LauncherTypeAheadOneKey2000BesideQListView(benchmark::State& state)
{
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_LAUNCHER_SEARCH),
               {QString::number(kApplications), QStringLiteral("0"), QStringLiteral("paced"),
                QStringLiteral("-platform"), QStringLiteral("offscreen")});
    if (!peer.waitForStarted(60000))
    {
        state.SkipWithError("the bare peer did not start");
        return;
    }
    LauncherStrip launcher;
    std::vector<double> ours;
    std::vector<double> theirs;
    int round = 0;
    for (auto _ : state)
    {
        double batch = 0;
        for (int key = 0; key < kPairedBatch; ++key)
        {
            QElapsedTimer timer;
            timer.start();
            launcher.Type(char16_t(u'a' + round++ % 26), true);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            ours.push_back(seconds * 1e3);
            batch += seconds;
        }
        state.SetIterationTime(batch);
        peer.write(QByteArray::number(kPairedBatch) + '\n');
        for (int key = 0; key < kPairedBatch;)
        {
            if (!peer.canReadLine() && !peer.waitForReadyRead(60000))
            {
                state.SkipWithError("the bare peer did not answer");
                return;
            }
            while (key < kPairedBatch && peer.canReadLine())
            {
                theirs.push_back(peer.readLine().trimmed().toDouble() * 1e3);
                ++key;
            }
        }
    }
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
    const auto mean = [](const std::vector<double>& samples)
    { return samples.empty() ? 0 : std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size()); };
    ReportMedians(state, ours, theirs);
    state.counters["ours_mean_ms"] = mean(ours);
    state.counters["peer_mean_ms"] = mean(theirs);
    state.counters["mean_ratio"] = mean(theirs) > 0 ? mean(ours) / mean(theirs) : 0;
}
BENCHMARK(BM_LauncherTypeAheadOneKey2000BesideQListView)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

// The same search in a view of the strip's size showing a row of icons of the launcher's size.
void BM_Peer_QListViewStripKeyboardSearch2000(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_LAUNCHER_SEARCH),
                    {QString::number(kApplications), QString::number(kRounds), QStringLiteral("strip")}, 120000);
}
BENCHMARK(BM_Peer_QListViewStripKeyboardSearch2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds)
    ->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    return QVRunBenchmarks(argc, argv);
}
