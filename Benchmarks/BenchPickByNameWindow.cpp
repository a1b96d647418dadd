// The pick-by-name window as a user meets it: the engine program runs on a private X server
// with openbox, a window of another client has the keyboard, and a hot key runs a macro whose
// one action is Trigger Macro by Name, offering the file's twelve macros (so the list shows at
// once). Measured from the key press until another X client sees _NET_ACTIVE_WINDOW name the
// window titled "Trigger Macro By Name"; Escape then closes it and the other client's window
// takes the keyboard back, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BarePickByNameWindow.cpp), started beforehand,
// told over a pipe to map a window of the same size with a QLineEdit and a QListView of the
// same names; measured from the write to the same sight of the window. Both are warm: the
// first showing of each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchPickByNameWindow
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and the
// window's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Peers/PickByNameWindowEntries.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
const QByteArray kTitle = "Trigger Macro By Name";

QVariant PickByNameMacroFile()
{
    const QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("TriggerByName")}};
    QVariantList macros;
    int n = 10;
    for (const QString& name : PickByNameWindowEntries::Names())
        if (name != QStringLiteral("Pick by name"))
            macros << BenchActiveWindow::LogMacro(name, 700 + n++);
    return BenchActiveWindow::WithMoreMacros(
        BenchActiveWindow::HotKeyMacroFile(action, QStringLiteral("Pick by name"), QStringLiteral("By name"),
                                           700),
        macros);
}

void HotKeyToPickByNameWindowBesideBareQtWindow(benchmark::State& state)
{
    BenchActiveWindow::EngineBesidePeer desktop(gDisplay, PickByNameMacroFile(),
                                                QString::fromUtf8(QV_BARE_PICK_BY_NAME_WINDOW));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    // The field is empty: one Escape closes the window.
    BenchActiveWindow::SizedWindowBesidePeer(
        state, desktop, [&] { desktop.Watcher().Tap(KEY_ESC); }, kTitle, "pick-by-name window");
}
BENCHMARK(HotKeyToPickByNameWindowBesideBareQtWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
