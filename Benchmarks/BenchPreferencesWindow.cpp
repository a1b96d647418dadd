// The Preferences window as the menu command opens it: from the command until another X client
// of the private server (no window manager) sees the window mapped, on its General pane; the
// window is closed again after each showing, so each showing builds a new window from its layout,
// as after the user closed it. The peer is a bare Qt Widgets program (Peers/
// BarePreferencesDialog.cpp, a process of its own started beforehand) mapping a new QDialog with
// a QToolBar of seven actions and a page of 15 check boxes when told over a pipe, timed by the
// same clock and the same watcher. The two alternate, one showing each per iteration; the first
// showing of each is not counted. Goal: at most twice the peer's and under 300 ms.
//   Benchmarks/BenchPreferencesWindow
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians),
// ours_cold_ms (the first showing, the layouts read).
#include "BenchGuiXServer.h"
#include "BenchMapWatcher.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>

#include "HIFramework/QVLayoutLoader.h"
#include "Platform/Platform.h"
#include "Preferences/QVPreferencesController.h"
#include "QVBuiltPaths.h"

namespace
{
// Milliseconds from `show` until the watcher saw a window mapped; `close` then takes it away.
// Negative when none was mapped within 10 s.
double TimeMapped(MapWatcher& watcher, const std::function<void()>& show, const std::function<void()>& close)
{
    QElapsedTimer timer;
    timer.start();
    watcher.Restart(&timer);
    timer.restart();
    show();
    while (watcher.Mapped(1) < 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double mapped = watcher.Mapped(1);
    close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return mapped;
}

void MenuCommandUntilThePreferencesWindowIsMapped(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QString::fromUtf8(QV_BARE_PREFERENCES_DIALOG), {});
    if (!peer.waitForStarted() || !peer.waitForReadyRead(30000) || !peer.readLine().startsWith("ready"))
        return state.SkipWithError("the peer did not start");
    MapWatcher watcher(QString::fromUtf8(qgetenv("DISPLAY")));
    if (!watcher.Ok())
        return state.SkipWithError("the root window cannot be watched");
    const auto ours = [] { QVPreferencesController::showPreferencesWindow(); };
    const auto closeOurs = [] { QVToolbarWindowController::closeToolbar(QVPreferencesController::staticMetaObject); };
    const auto tell = [&peer](const QByteArray& line) {
        return [&peer, line] {
            peer.write(line);
            peer.waitForBytesWritten(1000);
        };
    };
    const double cold = TimeMapped(watcher, ours, closeOurs);
    if (cold < 0)
        return state.SkipWithError("the Preferences window was not mapped");
    if (TimeMapped(watcher, tell("show window\n"), tell("close\n")) < 0)
        return state.SkipWithError("the peer's window was not mapped");
    std::vector<double> ourTimes, peerTimes;
    for (auto _ : state)
    {
        const double our = TimeMapped(watcher, ours, closeOurs);
        const double bare = TimeMapped(watcher, tell("show window\n"), tell("close\n"));
        if (our < 0 || bare < 0)
            return state.SkipWithError("a window was not mapped");
        state.SetIterationTime(our / 1000);
        ourTimes.push_back(our);
        peerTimes.push_back(bare);
    }
    ReportMedians(state, ourTimes, peerTimes);
    state.counters["ours_cold_ms"] = cold;
    peer.closeWriteChannel();
    peer.waitForFinished(5000);
}
BENCHMARK(MenuCommandUntilThePreferencesWindowIsMapped)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QString display;
    return QVWidgetBenchmarkMainOnPrivateXServer(argc, argv, display);
}
