// A group palette of 1,000 macros as a user meets it: the engine program runs on a private X
// server with openbox, a window of another client has the keyboard, and F6 toggles the group
// "Palette Group" (activated with its palette), so pressing it makes the group's palette and
// maps it (it leaves the keyboard where it is). Measured from the key press (XTest) until
// another X client, selecting SubstructureNotify on the root, sees the palette's window mapped;
// F6 again deactivates the group and the palette goes, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareGroupPaletteList.cpp), started beforehand,
// told over a pipe to map a frameless Qt::Tool QListView of the same 1,000 titles and icons, of
// the size the palette has;
// measured from the write to the same sight of the window. Both are warm: the first showing of
// each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchGroupPalette
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), width and
// height of the palette.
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

// One showing as TimeMapping times it, also giving the window's size while it shows.
double TimeMappingSized(BenchActiveWindow::DesktopWatcher& watcher, const std::function<void()>& show,
                        const std::function<void()>& close, QSize* size)
{
    watcher.Drain();
    const auto start = std::chrono::steady_clock::now();
    show();
    const xcb_window_t window = watcher.WaitForMapped(kTitle, 10);
    const auto shown = std::chrono::steady_clock::now();
    if (!window)
        return -1;
    if (size)
        *size = watcher.Size(window);
    close();
    if (!watcher.WaitForUnmapped(window, 10))
        return -1;
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

void HotKeyToGroupPaletteBesideBareList(benchmark::State& state)
{
    BenchActiveWindow::EngineBesidePeer desktop(gDisplay, GroupPaletteMacroFile(),
                                                QStringLiteral(QV_BARE_GROUP_PALETTE_LIST));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    auto& watcher = desktop.Watcher();
    const auto toggle = [&] { watcher.Tap(KEY_F6); };
    // The peer's list has the palette's size: both windows get as many pixels.
    QSize size;
    if (TimeMappingSized(watcher, toggle, toggle, &size) < 0 || size.isEmpty())
        return state.SkipWithError("the group palette did not show and go with F6");
    const auto show = desktop.TellPeer(QStringLiteral("show %1 %2\n").arg(size.width()).arg(size.height()).toUtf8());
    const auto close = desktop.TellPeer("close\n");
    if (TimeMappingSized(watcher, show, close, nullptr) < 0)
        return state.SkipWithError("the peer's list did not show and close");
    if (!BenchActiveWindow::MeasureBesidePeer(
            state, [&] { return TimeMappingSized(watcher, toggle, toggle, nullptr); },
            [&] { return TimeMappingSized(watcher, show, close, nullptr); }))
        return;
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK(HotKeyToGroupPaletteBesideBareList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
