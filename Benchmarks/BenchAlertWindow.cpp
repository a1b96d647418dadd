// The alert as a user meets it: the engine program runs on a private X server with openbox, a
// window of another client has the keyboard, and a hot key runs a macro whose one action is an
// Alert. Measured from the key press until another X client sees _NET_ACTIVE_WINDOW name a
// window titled "Quavrel" (mapped, in front and with the keyboard); Return then closes it and
// the other client's window takes the keyboard back, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareAlertWindow.cpp), started beforehand, told
// over a pipe to map a window of the alert's size with two buttons and activate it; measured
// from the write to the same sight of the window. Both measure showing, not starting up.
// The two alternate, one showing each per iteration, so that both meet the same load; the
// first showing of each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchAlertWindow
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and the
// alert's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include <linux/input-event-codes.h>

#include <QSize>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"

namespace
{
using BenchActiveWindow::EngineBesidePeer;
using BenchActiveWindow::TimeShowing;

QString gDisplay;

QVariant AlertMacroFile()
{
    const QVariantMap alert{{QStringLiteral("MacroActionType"), QStringLiteral("Alert")},
                            {QStringLiteral("Title"), QStringLiteral("Copy the reports?")},
                            {QStringLiteral("Text"), QStringLiteral("The copy is about to start.")},
                            {QStringLiteral("SoundPath"), QString()}};
    return BenchActiveWindow::HotKeyMacroFile(alert, QStringLiteral("Alert"), QStringLiteral("Alerts"), 500);
}

void HotKeyToFocusedAlertBesideBareQtWindow(benchmark::State& state)
{
    EngineBesidePeer desktop(gDisplay, AlertMacroFile(), QStringLiteral(QV_BARE_ALERT_WINDOW));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    auto& watcher = desktop.Watcher();

    const auto alert = [&] { watcher.Tap(KEY_F6); };
    const auto answer = [&] { watcher.Tap(KEY_ENTER); };
    // A first showing of each, not counted, which also tells the peer the alert's size.
    QSize size;
    if (TimeShowing(watcher, alert, answer, &size) < 0 || size.isEmpty())
        return state.SkipWithError("the alert did not take the keyboard and close on Return");
    const auto show =
        desktop.TellPeer(QStringLiteral("show %1 %2\n").arg(size.width()).arg(size.height()).toUtf8());
    const auto close = desktop.TellPeer("close\n");
    if (TimeShowing(watcher, show, close) < 0)
        return state.SkipWithError("the peer's window did not take the keyboard and close");

    if (!BenchActiveWindow::MeasureBesidePeer(
            state, [&] { return TimeShowing(watcher, alert, answer); },
            [&] { return TimeShowing(watcher, show, close); }))
        return;
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK(HotKeyToFocusedAlertBesideBareQtWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
