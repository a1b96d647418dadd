// The clipboard history switcher as a user meets it: the engine program runs on a private X
// server with openbox, started on a history of 999 one-line clipboards (written as its history
// file beforehand), a window of another client has the keyboard, and a hot key (F6) runs a macro
// whose one action opens the switcher. Measured from the key press until another X client sees
// _NET_ACTIVE_WINDOW name the switcher; Escape then closes it and the other client's window takes
// the keyboard back, outside the measurement. The peer is a bare Qt Widgets program
// (Peers/BareClipboardSwitcherWindow.cpp), started beforehand, told over a pipe to map a window
// of the switcher's size with a QListView of the same 999 summaries and icons and activate it;
// measured from the write to the same sight of the window. Cold is the first showing of each,
// warm the tenth and on. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchClipboardSwitcherOpen
// Time: ours (mean, warm). Counters: ours_median_ms, peer_median_ms, ratio (warm medians);
// ours_cold_ms, peer_cold_ms, cold_ratio.
#include <QFileInfo>

#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardHistory.h"
#include "Peers/ClipboardSwitcherSummaries.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
constexpr int kEntries = 999;
constexpr int kWarmFrom = 10;

// The history file the engine starts on: the 999 summaries, entry 0 the newest.
qint64 WriteHistoryFile()
{
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(kEntries));
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    for (int i = kEntries - 1; i >= 0; --i)
    {
        if (!pasteboard->Write({{Platform::Utf8TextMimeType(), ClipboardSwitcherSummary(i).toUtf8()}}))
            return -1;
        XClipboardHistory::Sync();
    }
    if (XClipboardHistory::Count() != kEntries)
        return -1;
    XClipboardHistory::Save();
    Platform::XPasteboard::Install(nullptr);
    return QFileInfo(XClipboardHistory::HistoryFilePath()).size();
}

void HotKeyToClipboardSwitcherBesideBareQtListView(benchmark::State& state)
{
    const qint64 historyBytes = WriteHistoryFile();
    if (historyBytes <= 0)
        return state.SkipWithError("the history file was not written");
    const QVariantMap switcher{
        {QStringLiteral("MacroActionType"), QStringLiteral("ClipboardHistorySwitcher")}};
    BenchActiveWindow::EngineBesidePeer desktop(
        gDisplay,
        BenchActiveWindow::HotKeyMacroFile(switcher, QStringLiteral("Clipboards"),
                                           QStringLiteral("Switching"), 640),
        QString::fromUtf8(QV_BARE_CLIPBOARD_SWITCHER_WINDOW));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    if (!BenchActiveWindow::SizedWindowBesidePeer(
            state, desktop, [&] { desktop.Watcher().Tap(KEY_ESC); }, "Clipboard History Switcher", "switcher",
            kWarmFrom))
        return;
    state.counters["history_kb"] = double(historyBytes) / 1024.0;
}
BENCHMARK(HotKeyToClipboardSwitcherBesideBareQtListView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
