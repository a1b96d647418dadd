// The screen rectangle picker under a drag: the picker covers the screen of a private X server
// (no compositing manager, so the overlay shows the screen's picture) and holds the pointer;
// XTest then presses and moves the pointer 500 times, each move timed from the fake motion
// until the overlay has painted the new selection (its cursor with the new numbers is made
// before that paint). Measured in-process, 50 moves per round, the picker made anew and ended
// by the release each round. The peer is a bare Qt Widgets program (Peers/BarePickerOverlay.cpp),
// an override-redirect window with the pointer grab that draws only a plain rectangle, timed
// the same way in its own process; the rounds alternate, so that both meet the same load.
// Time: ours per move (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians),
// ours_max_ms, peer_max_ms.
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include "BenchSupport.h"
#include "Peers/PointerMotionRounds.h"
#include "Platform/Platform.h"
#include "PrivateXServer.h"
#include "Prompts/QVPromptForRectController.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kRounds = 10;
constexpr int kMovesPerRound = 50;

// Counts an overlay's paints, each counted once it has been drawn.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        watched->removeEventFilter(this);
        const bool handled = watched->event(event);
        watched->installEventFilter(this);
        ++paints;
        return handled;
    }
};

std::vector<double> OurRound(xcb_connection_t* connection, xcb_window_t root)
{
    std::unique_ptr<QVPromptForRectController> picker(QVPromptForRectController::newPromptForRect(true));
    if (!picker || picker->windows().empty())
        return {};
    PaintCounter counter;
    QWidget* overlay = picker->windows().front();
    overlay->installEventFilter(&counter);
    const auto grabbed = [&] { return picker->holdsPointer() ? 1 : 0; };
    if (!PointerMotionRounds::WaitForPaint(grabbed, 0) ||
        !PointerMotionRounds::WaitForPaint([&] { return counter.paints; }, 0))
        return {};
    std::vector<double> times = PointerMotionRounds::DragTimed(connection, root, QPoint(100, 100), kMovesPerRound,
                                                               [&] { return counter.paints; });
    PointerMotionRounds::WaitForPaint([&] { return picker->IsComplete() ? 1 : 0; }, 0);
    return times;
}

std::vector<double> PeerRound(QProcess& peer)
{
    peer.write(QByteArray("run ") + QByteArray::number(kMovesPerRound) + '\n');
    peer.waitForBytesWritten(1000);
    QByteArray line;
    while (!line.endsWith('\n') && peer.waitForReadyRead(10000))
        line += peer.readLine();
    std::vector<double> times;
    for (const QByteArray& word : line.trimmed().split(' '))
        if (!word.isEmpty())
            times.push_back(word.toDouble());
    return times;
}

void DragRepaintsBesideBareOverlay(benchmark::State& state)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return state.SkipWithError("not on X11");
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QString::fromUtf8(QV_BARE_PICKER_OVERLAY), {});
    if (!peer.waitForStarted() || !peer.waitForReadyRead(30000) || !peer.readLine().startsWith("ready"))
        return state.SkipWithError("the peer did not start");
    // The peer's window stays mapped but below: ours are raised over it each round.
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            const std::vector<double> our = OurRound(connection, root);
            const std::vector<double> peerTimes = PeerRound(peer);
            if (int(our.size()) != kMovesPerRound || int(peerTimes.size()) != kMovesPerRound)
                return state.SkipWithError("a drag did not repaint");
            ours.insert(ours.end(), our.begin(), our.end());
            bare.insert(bare.end(), peerTimes.begin(), peerTimes.end());
        }
        double sum = 0;
        for (const double time : ours)
            sum += time;
        state.SetIterationTime(sum / 1000 / double(ours.size()));
    }
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["peer_median_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["ours_max_ms"] = *std::max_element(ours.begin(), ours.end());
    state.counters["peer_max_ms"] = *std::max_element(bare.begin(), bare.end());
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
}
BENCHMARK(DragRepaintsBesideBareOverlay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    const QString display = TestSupport::PrivateXServer::Display(false);
    if (display.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    qputenv("DISPLAY", display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int status = QVRunBenchmarks(argc, argv);
    TestSupport::PrivateXServer::Stop();
    return status;
}
