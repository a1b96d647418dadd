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

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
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
    BenchActiveWindow::HotKeyWindowBesideSizedPeer(state, gDisplay, AlertMacroFile(),
                                                   QString::fromUtf8(QV_BARE_ALERT_WINDOW), "alert");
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
