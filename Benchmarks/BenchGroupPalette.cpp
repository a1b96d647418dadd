// A group palette of 1,000 macros as a user meets it: the engine program runs on a private X
// server with openbox, a window of another client has the keyboard, and F6 toggles the group
// "Palette Group" (activated with its palette), so pressing it makes the group's palette and
// maps it (it leaves the keyboard where it is). Measured from the key press (XTest) until
// another X client, selecting SubstructureNotify on the root, sees the palette's window mapped;
// F6 again deactivates the group and the palette goes, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareGroupPaletteList.cpp), started beforehand,
// told over a pipe to map a frameless Qt::Tool QListView of the same 1,000 titles and icons;
// measured from the write to the same sight of the window. Both are warm: the first showing of
// each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchGroupPalette
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians).
#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"

namespace
{
QString gDisplay;
const QByteArray kTitle = "Palette Group";

// One group of 1,000 macros that F6 toggles with its palette, in four columns.
QVariant GroupPaletteMacroFile()
{
    QVariantList macros;
    for (int n = 0; n < 1000; ++n)
        macros << BenchActiveWindow::LogMacro(QStringLiteral("Macro number %1").arg(n, 4, 10, QLatin1Char('0')), 2000 + n);
    const QVariantMap group{
        {QStringLiteral("Name"), QString::fromLatin1(kTitle)},
        {QStringLiteral("UID"), BenchActiveWindow::NumberedUID(1999)},
        {QStringLiteral("Activate"), QStringLiteral("WithPalette")},
        {QStringLiteral("KeyCode"), BenchActiveWindow::F6HotKey().value(QStringLiteral("KeyCode"))},
        {QStringLiteral("Modifiers"), qint64(0)},
        {QStringLiteral("DisplayToggle"), false},
        {QStringLiteral("Theme"), QVariantMap{{QStringLiteral("UseDefaultInstead"), false},
                                              {QStringLiteral("Shrink"), false},
                                              {QStringLiteral("Columns"), qint64(4)}}},
        {QStringLiteral("Macros"), macros}};
    QVariantMap root = BenchActiveWindow::HotKeyMacroFile(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                                                      {QStringLiteral("Text"), QStringLiteral("unused")}},
                                                          QStringLiteral("Unused"), QStringLiteral("Other"), 1990)
                           .toMap();
    // The file's own group has no hot key of its own here: F6 belongs to the palette's group.
    root.insert(QStringLiteral("MacroGroups"), QVariantList{group});
    return root;
}

void HotKeyToGroupPaletteBesideBareList(benchmark::State& state)
{
    BenchActiveWindow::EngineBesidePeer desktop(gDisplay, GroupPaletteMacroFile(),
                                                QStringLiteral(QV_BARE_GROUP_PALETTE_LIST));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    auto& watcher = desktop.Watcher();
    const auto toggle = [&] { watcher.Tap(KEY_F6); };
    const auto show = desktop.TellPeer("show\n");
    const auto close = desktop.TellPeer("close\n");
    if (BenchActiveWindow::TimeMapping(watcher, toggle, toggle, kTitle) < 0)
        return state.SkipWithError("the group palette did not show and go with F6");
    if (BenchActiveWindow::TimeMapping(watcher, show, close, kTitle) < 0)
        return state.SkipWithError("the peer's list did not show and close");
    BenchActiveWindow::MeasureBesidePeer(
        state, [&] { return BenchActiveWindow::TimeMapping(watcher, toggle, toggle, kTitle); },
        [&] { return BenchActiveWindow::TimeMapping(watcher, show, close, kTitle); });
}
BENCHMARK(HotKeyToGroupPaletteBesideBareList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
