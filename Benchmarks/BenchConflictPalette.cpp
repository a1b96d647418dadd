// The conflict palette as a user meets it: the engine program runs on a private X server with
// openbox, a window of another client has the keyboard, and 30 macros share the hot key F6, so
// pressing it shows the palette of the 30, with their keys chosen and taken (it leaves the
// keyboard where it is). Measured from the key press (XTest) until another X client sees the
// palette's window, titled "F6", mapped; Escape then closes it, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareConflictPalette.cpp), started beforehand,
// told over a pipe to grab the same number of keys with xcb_grab_key and map a frameless
// Qt::Tool QListView of the same 30 titles; measured from the write to the same sight of the
// window. Both are warm: the first showing of each is not counted. Run under a session bus of
// its own:
//   dbus-run-session -- Benchmarks/BenchConflictPalette
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians).
#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Peers/ConflictPaletteEntries.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
const QByteArray kTitle = "F6";

// One group of 30 macros on F6, each logging its title.
QVariant ConflictMacroFile()
{
    const QStringList titles = ConflictPaletteEntries::Titles();
    const QVariantMap firstLog{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                               {QStringLiteral("Text"), titles.first()}};
    QVariantList macros;
    for (int n = 1; n < titles.size(); ++n)
        macros << BenchActiveWindow::LogMacro(titles[n], 810 + n, {BenchActiveWindow::F6HotKey()});
    return BenchActiveWindow::WithMoreMacros(
        BenchActiveWindow::HotKeyMacroFile(firstLog, titles.first(), QStringLiteral("Conflicts"), 800),
        macros);
}

void HotKeyToConflictPaletteBesideBareGrabbingList(benchmark::State& state)
{
    BenchActiveWindow::EngineBesidePeer desktop(gDisplay, ConflictMacroFile(),
                                                QString::fromUtf8(QV_BARE_CONFLICT_PALETTE));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    auto& watcher = desktop.Watcher();
    const auto ours = [&] { watcher.Tap(KEY_F6); };
    const auto cancel = [&] { watcher.Tap(KEY_ESC); };
    const auto show = desktop.TellPeer("show\n");
    const auto close = desktop.TellPeer("close\n");
    if (BenchActiveWindow::TimeMapping(watcher, ours, cancel, kTitle) < 0)
        return state.SkipWithError("the conflict palette did not show and close on Escape");
    if (BenchActiveWindow::TimeMapping(watcher, show, close, kTitle) < 0)
        return state.SkipWithError("the peer's list did not show and close");
    BenchActiveWindow::MeasureBesidePeer(
        state, [&] { return BenchActiveWindow::TimeMapping(watcher, ours, cancel, kTitle); },
        [&] { return BenchActiveWindow::TimeMapping(watcher, show, close, kTitle); });
}
BENCHMARK(HotKeyToConflictPaletteBesideBareGrabbingList)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
