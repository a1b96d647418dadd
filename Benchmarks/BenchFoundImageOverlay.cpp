// The found-image overlay on a private X server split into two monitors: 100 matches, half on
// each, timed from AddMatches until the overlay of each monitor is mapped and has painted its
// boxes once, then the overlays closed; 10 rounds. The mapping is seen as the X server reports
// it: a connection of the benchmark's own watches the root window for MapNotify of the two
// overlays. The peer is a bare Qt Widgets program (Peers/BareFoundImageOverlay.cpp) mapping one
// transparent full-screen tool window per screen and painting the same 100 boxes with QPainter,
// timed by the same clock and the same watcher from the moment it is told to run until both its
// windows are mapped and it has answered that both painted; the rounds alternate, so both meet
// the same load. While the matches fade the overlays repaint every 0.1 s: each of those paints is
// timed too.
// Time: ours per round (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians),
// ours_mapped_median_ms, peer_mapped_median_ms, mapped_ratio (until the second MapNotify alone),
// render_max_ms (the slowest repaint while fading).
#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "BenchMapWatcher.h"
#include "BenchSupport.h"
#include "HIFramework/FindImageMasterController.h"
#include "HIFramework/FindImageWindowController.h"
#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kRounds = 10;

// The two monitors, in the desktop's top-left coordinates.
std::vector<QRect> Screens()
{
    std::vector<QRect> frames;
    if (const auto screens = Platform::XDesktop::Current().Screens())
        for (const Platform::DesktopScreen& screen : *screens)
            frames.push_back(screen.frame.toRect());
    return frames;
}

std::vector<MatchImage::ResultEntry> HundredMatches()
{
    QRect all;
    for (const QRect& screen : Screens())
        all |= screen;
    std::vector<MatchImage::ResultEntry> matches;
    for (int i = 0; i < 100; ++i)
        matches.push_back({double(all.x() + (i * 97) % (all.width() - 40)), double(all.y() + (i * 53) % (all.height() - 30)),
                           40, 30, float(i % 100)});
    return matches;
}

// Times each paint of the overlays' views, and counts them.
class PaintTimer final : public QObject
{
public:
    std::vector<double> paints;
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QElapsedTimer timer;
        timer.start();
        watched->removeEventFilter(this);
        const bool handled = watched->event(event);
        watched->installEventFilter(this);
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
        ++count;
        return handled;
    }
};

struct RoundTimes
{
    double done = -1;   // both mapped and painted
    double mapped = -1; // the second MapNotify
};

// Until both overlays were mapped and painted once; the paints while fading go into `renders`.
RoundTimes OurRound(MapWatcher& watcher, std::vector<double>& renders, bool watchFading)
{
    const std::vector<MatchImage::ResultEntry> matches = HundredMatches();
    QElapsedTimer timer;
    timer.start();
    watcher.Restart(&timer);
    timer.restart();
    FindImageMasterController::AddMatches(matches, true, false);
    std::vector<PaintTimer> timers(FindImageMasterController::WindowControllers().size());
    size_t index = 0;
    for (FindImageWindowController* controller : FindImageMasterController::WindowControllers())
        controller->findImageView()->installEventFilter(&timers[index++]);
    const auto allPainted = [&] {
        return !timers.empty() && std::all_of(timers.begin(), timers.end(), [](const PaintTimer& t) { return t.count > 0; });
    };
    while (!(allPainted() && watcher.Mapped(2) >= 0) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    const double mapped = watcher.Mapped(2);
    if (watchFading)
    {
        // The matches show 2 s; each repaint meanwhile is one render.
        QElapsedTimer fading;
        fading.start();
        while (fading.elapsed() < 2100)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (const PaintTimer& t : timers)
            renders.insert(renders.end(), t.paints.begin() + 1, t.paints.end());
    }
    for (FindImageWindowController* controller : FindImageMasterController::WindowControllers())
        controller->findImageView()->removeEventFilter(&timers[0]);
    FindImageMasterController::ResetForTesting();
    QCoreApplication::processEvents();
    // One overlay for each of the two monitors.
    if (!allPainted() || timers.size() != 2 || mapped < 0)
        return {};
    return {elapsed, mapped};
}

RoundTimes PeerRound(QProcess& peer, MapWatcher& watcher)
{
    QElapsedTimer timer;
    timer.start();
    watcher.Restart(&timer);
    timer.restart();
    peer.write("run\n");
    QByteArray line;
    double answered = -1;
    while (!(answered >= 0 && watcher.Mapped(2) >= 0) && timer.elapsed() < 15000)
    {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (answered < 0 && peer.canReadLine())
        {
            line = peer.readLine();
            answered = double(timer.nsecsElapsed()) / 1e6;
        }
    }
    bool ok = false;
    line.trimmed().toDouble(&ok);
    const double mapped = watcher.Mapped(2);
    if (!ok || mapped < 0)
        return {};
    return {std::max(answered, mapped), mapped};
}

void HundredMatchesOnTwoScreensBesideBareWindows(benchmark::State& state)
{
    const std::vector<QRect> screens = Screens();
    if (screens.size() != 2)
        return state.SkipWithError("the desktop does not show two screens");
    QStringList frames;
    for (const QRect& screen : screens)
        frames << QStringLiteral("%1,%2,%3,%4").arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height());
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QString::fromUtf8(QV_BARE_FOUND_IMAGE_OVERLAY), frames);
    if (!peer.waitForStarted() || !peer.waitForReadyRead(30000) || !peer.readLine().startsWith("ready 2"))
        return state.SkipWithError("the peer did not start on two screens");
    MapWatcher watcher(QString::fromUtf8(qgetenv("DISPLAY")));
    if (!watcher.Ok())
        return state.SkipWithError("the root window cannot be watched");
    std::vector<double> ours, bare, oursMapped, bareMapped, renders;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            const RoundTimes our = OurRound(watcher, renders, round == 0);
            const RoundTimes peerTimes = PeerRound(peer, watcher);
            if (our.done < 0 || peerTimes.done < 0)
                return state.SkipWithError("an overlay was not mapped or did not paint");
            ours.push_back(our.done);
            bare.push_back(peerTimes.done);
            oursMapped.push_back(our.mapped);
            bareMapped.push_back(peerTimes.mapped);
        }
        double sum = 0;
        for (const double time : ours)
            sum += time;
        state.SetIterationTime(sum / 1000 / double(ours.size()));
    }
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["peer_median_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["ours_mapped_median_ms"] = Median(oursMapped);
    state.counters["peer_mapped_median_ms"] = Median(bareMapped);
    state.counters["mapped_ratio"] = Median(oursMapped) / Median(bareMapped);
    state.counters["render_max_ms"] = renders.empty() ? -1 : *std::max_element(renders.begin(), renders.end());
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
}
BENCHMARK(HundredMatchesOnTwoScreensBesideBareWindows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Splits the server's screen into two monitors, as two displays side by side, before any client
// of ours reads the screens. The request is sent by hand: libxcb's generated SetMonitor miscounts
// its padding. The first monitor takes the server's output, so it replaces the output's own.
bool TwoMonitors(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(c))
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    auto* resources =
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr);
    bool done = resources != nullptr;
    for (int i = 0; done && i < 2; ++i)
    {
        const QByteArray name = "BENCH-" + QByteArray::number(i);
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        std::vector<uint8_t> buffer(8 + sizeof(xcb_randr_monitor_info_t) + sizeof(xcb_randr_output_t));
        reinterpret_cast<uint32_t*>(buffer.data())[1] = screen->root;
        auto* info = reinterpret_cast<xcb_randr_monitor_info_t*>(buffer.data() + 8);
        info->name = atom ? atom->atom : XCB_ATOM_NONE;
        std::free(atom);
        info->primary = i == 0;
        info->x = int16_t(i == 0 ? 0 : width / 2);
        info->y = 0;
        info->width = uint16_t(i == 0 ? width / 2 : width - width / 2);
        info->height = uint16_t(height);
        info->width_in_millimeters = uint32_t(info->width / 4);
        info->height_in_millimeters = uint32_t(height / 4);
        if (i == 0 && xcb_randr_get_screen_resources_current_outputs_length(resources) > 0)
        {
            info->nOutput = 1;
            *reinterpret_cast<xcb_randr_output_t*>(info + 1) = xcb_randr_get_screen_resources_current_outputs(resources)[0];
        }
        else
            buffer.resize(buffer.size() - sizeof(xcb_randr_output_t));
        iovec parts[3] = {{}, {}, {buffer.data(), buffer.size()}};
        xcb_protocol_request_t request = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        const xcb_void_cookie_t cookie = {xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request)};
        xcb_generic_error_t* error = xcb_request_check(c, cookie);
        done = error == nullptr;
        std::free(error);
    }
    std::free(resources);
    xcb_disconnect(c);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    const QString display = TestSupport::PrivateXServer::Display(false);
    if (display.isEmpty() || !TwoMonitors(display))
    {
        fprintf(stderr, "no private X server with two monitors: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    qputenv("DISPLAY", display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        // The overlays follow the desktop's screens, as in the engine.
        auto desktop = Platform::X11Desktop::Open(display);
        if (!desktop)
        {
            fprintf(stderr, "%s\n", qPrintable(desktop.error()));
            return 1;
        }
        Platform::XDesktop::Install(*desktop);
        status = QVRunBenchmarks(argc, argv);
        Platform::XDesktop::Install(nullptr);
    }
    TestSupport::PrivateXServer::Stop();
    return status;
}
