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
// each is not counted.
// The second showing, with the palette shown: the macro file is rewritten as an edit in the
// editor rewrites it (its first macro renamed to sort last, or back) and QV_LoadMacroFiles is
// posted as the editor posts it; the engine reloads and the palette's kept controller refills the
// same window. Measured from the post until another client reads the top row of changed cells'
// new pixels on the screen (GetImage of the pixels there that differ between the two files'
// palettes, read in a tight loop: the window stays mapped, so no event marks the moment). Beside it the peer's list,
// shown next to the palette, told to refill with the same titles, timed the same way.
// Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchGroupPalette
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), width and
// height of the palette.
#include "BenchSupport.h"

#include <cstdio>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "XCAF/XNotificationCenter.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
const QByteArray kTitle = "Palette Group";

// One group of 1,000 macros that F6 toggles with its palette, in four columns. In `set` 1 the
// first macro is renamed "Macro number 9999" and sorts last (the peer's refill sets match).
QVariant GroupPaletteMacroFile(int set = 0)
{
    QVariantList macros;
    for (int n = 0; n < 1000; ++n)
        macros << BenchActiveWindow::LogMacro(
            QStringLiteral("Macro number %1").arg(n == 0 && set == 1 ? 9999 : n, 4, 10, QLatin1Char('0')), 2000 + n);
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
                                                QString::fromUtf8(QV_BARE_GROUP_PALETTE_LIST));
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
// Reading a window's pixels on the screen, as the watcher's client sees them.
class ScreenArea
{
public:
    ScreenArea(BenchActiveWindow::DesktopWatcher& watcher, QRect area) : mWatcher(watcher), mArea(area) {}

    QByteArray Read() { return mWatcher.Pixels(mArea); }

    // The pixels once they have changed from `before` and then stayed the same for a quarter of
    // a second (the window may still be drawing when they first change); empty when they did
    // not change within 10 s. Only to learn what the two contents look like, never timed.
    QByteArray Settled(const QByteArray& before)
    {
        QElapsedTimer limit;
        limit.start();
        QByteArray now = Read();
        while (now == before)
        {
            if (limit.elapsed() > 10000 || now.isEmpty())
                return {};
            now = Read();
        }
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 250)
        {
            const QByteArray next = Read();
            if (next != now)
            {
                now = next;
                quiet.restart();
            }
            if (limit.elapsed() > 20000)
                return {};
        }
        return now;
    }

    // The smallest part of the area whose pixels differ between `first` and `second` (both read
    // from the whole area), in root coordinates, cut to the `rows` rows from the first that
    // differs (the top row of cells: reading more at each look would load the server the windows
    // draw through); empty when they are the same.
    QRect Difference(const QByteArray& first, const QByteArray& second, int rows) const
    {
        const int width = mArea.width();
        if (first.size() != second.size() || first.size() != qsizetype(width) * mArea.height() * 4)
            return {};
        QRect changed;
        for (int y = 0; y < mArea.height() && (changed.isEmpty() || y < changed.top() + rows); ++y)
            for (int x = 0; x < width; ++x)
            {
                const qsizetype at = (qsizetype(y) * width + x) * 4;
                if (std::memcmp(first.constData() + at, second.constData() + at, 3) != 0)
                    changed |= QRect(mArea.x() + x, mArea.y() + y, 1, 1);
            }
        return changed;
    }

private:
    BenchActiveWindow::DesktopWatcher& mWatcher;
    QRect mArea;
};

// One refill: `request` asks for it; the milliseconds from then until `cells` reads `wanted`, or
// a negative value when it did not within 10 s.
double TimeRefill(ScreenArea& cells, const QByteArray& wanted, const std::function<void()>& request)
{
    const auto start = std::chrono::steady_clock::now();
    request();
    for (;;)
    {
        const QByteArray now = cells.Read();
        const auto seen = std::chrono::steady_clock::now();
        if (now == wanted)
            return std::chrono::duration<double, std::milli>(seen - start).count();
        if (now.isEmpty() || seen - start > std::chrono::seconds(10))
            return -1;
    }
}

// Writes the macro file of `set` as the editor saves one: a new file renamed over the old.
bool SaveMacroFile(int set)
{
    const QString path = MMacroPreferenceFile::MacroFilePath();
    const QString written = path + QStringLiteral(".saving");
    return PlistWriteFile(GroupPaletteMacroFile(set), written, PlistFormat::Binary, 0600).ok() &&
           std::rename(written.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
}

void ReloadRefillsShownGroupPaletteBesideBareList(benchmark::State& state)
{
    BenchActiveWindow::EngineBesidePeer desktop(gDisplay, GroupPaletteMacroFile(0),
                                                QString::fromUtf8(QV_BARE_GROUP_PALETTE_LIST));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    auto& watcher = desktop.Watcher();
    watcher.Drain();
    watcher.Tap(KEY_F6);
    const xcb_window_t palette = watcher.WaitForMapped(kTitle, 10);
    if (!palette)
        return state.SkipWithError("the group palette did not show with F6");
    const QRect paletteArea = watcher.OnScreen(palette);
    const QSize size = watcher.Size(palette);
    // The peer's list of the same size beside the palette, where neither covers the other.
    const int peerX = paletteArea.right() + 40 + size.width() <= 1920 ? paletteArea.right() + 40 : 0;
    desktop.TellPeer(QStringLiteral("show %1 %2 %3 %4\n").arg(size.width()).arg(size.height()).arg(peerX).arg(paletteArea.y()).toUtf8())();
    const xcb_window_t list = watcher.WaitForMapped(kTitle, 10);
    if (!list)
        return state.SkipWithError("the peer's list did not show");
    const QRect listArea = watcher.OnScreen(list);
    if (paletteArea.isEmpty() || listArea.isEmpty() || paletteArea.intersects(listArea))
        return state.SkipWithError("the palette and the peer's list overlap on the screen");

    // What each looks like with either set, and which of their pixels tell the two apart.
    ScreenArea paletteWhole(watcher, paletteArea);
    ScreenArea listWhole(watcher, listArea);
    const QByteArray paletteFirst = paletteWhole.Settled({});
    const QByteArray listFirst = listWhole.Settled({});
    const auto reload = [] { XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles")); };
    if (!SaveMacroFile(1))
        return state.SkipWithError("the macro file could not be written");
    reload();
    const QByteArray paletteSecond = paletteWhole.Settled(paletteFirst);
    desktop.TellPeer("refill 1\n")();
    const QByteArray listSecond = listWhole.Settled(listFirst);
    const QRect paletteCells = paletteWhole.Difference(paletteFirst, paletteSecond, 16);
    const QRect listCells = listWhole.Difference(listFirst, listSecond, 16);
    if (paletteCells.isEmpty() || listCells.isEmpty())
        return state.SkipWithError("a reload or refill did not change what the window shows");
    ScreenArea paletteChange(watcher, paletteCells);
    ScreenArea listChange(watcher, listCells);
    const QByteArray paletteLooks[2] = {paletteChange.Read(), {}};
    const QByteArray listLooks[2] = {listChange.Read(), {}};
    // Back to the first set, which gives the other look of the changed pixels.
    QByteArray paletteBack;
    QByteArray listBack;
    if (!SaveMacroFile(0))
        return state.SkipWithError("the macro file could not be written");
    reload();
    paletteBack = paletteChange.Settled(paletteLooks[0]);
    desktop.TellPeer("refill 0\n")();
    listBack = listChange.Settled(listLooks[0]);
    if (paletteBack.isEmpty() || listBack.isEmpty())
        return state.SkipWithError("a second reload or refill did not change what the window shows");
    // paletteLooks[0] is set 1's look (read after the first reload), paletteBack set 0's.
    const QByteArray paletteSet[2] = {paletteBack, paletteLooks[0]};
    const QByteArray listSet[2] = {listBack, listLooks[0]};

    int set = 0;
    if (!BenchActiveWindow::MeasureBesidePeer(
            state,
            [&]
            {
                set = 1 - set;
                if (!SaveMacroFile(set))
                    return -1.0;
                return TimeRefill(paletteChange, paletteSet[set], reload);
            },
            [&] { return TimeRefill(listChange, listSet[set], desktop.TellPeer(set ? "refill 1\n" : "refill 0\n")); }))
        return;
    // The same window all along: the kept controller refilled it.
    if (watcher.WaitForUnmapped(palette, 0))
        return state.SkipWithError("the group palette's window went during a reload");
    state.counters["changed_width"] = paletteCells.width();
    state.counters["changed_height"] = paletteCells.height();
    state.counters["peer_changed_width"] = listCells.width();
    state.counters["peer_changed_height"] = listCells.height();
}
BENCHMARK(ReloadRefillsShownGroupPaletteBesideBareList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
