// Paste by Name over a full clipboard history of 999 texts. First, building the window's 999
// entries from the history, in this process. Then the window as a user meets it: the engine
// program runs on a private X server with openbox, on the history this process saved, a window
// of another client has the keyboard, and a hot key runs a macro whose one action is Paste by
// Name with an initial search every clipboard matches (with a search that matches everything,
// a history this long lists nothing until the user types). Measured from the key press until another X client
// sees _NET_ACTIVE_WINDOW name the window titled "Paste By Name"; Escape then closes it and the other
// client's window takes the keyboard back, outside the measurement. (Cancelling, the engine logs that the
// action was cancelled, once a showing.) The peer is the bare Qt Widgets program of the pick-by-name window
// (Peers/BarePickByNameWindow .cpp), started beforehand with the same title and the same 999 summaries, told
// over a pipe to map a window of the same size with a QLineEdit and a QListView of them; measured from the
// write to the same sight of the window. Both are warm: the first showing of each is not
// counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchPasteByNameWindow
// Times: the entries' building (mean); ours (mean). Counters: ours_median_ms, peer_median_ms,
// ratio (of the medians), and the window's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include <QFile>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "PrivateXServer.h"
#include "Views/PasteByName.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
const QByteArray kTitle = "Paste By Name";
constexpr int kClipboards = 999;

// The history of 999 texts of a line or two each, saved where the engine reads it.
void FillHistory()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(kClipboards));
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    XClipboardHistory::ResetForTesting();
    const QStringList words{QStringLiteral("invoice"), QStringLiteral("meeting"), QStringLiteral("address"),
                            QStringLiteral("order"),   QStringLiteral("report"),  QStringLiteral("password"),
                            QStringLiteral("ticket"),  QStringLiteral("draft"),   QStringLiteral("note")};
    for (int i = 0; i < kClipboards; ++i)
    {
        const QString text =
            QStringLiteral("The %1 %2 for %3, copied from the %4 of the week\nsecond line %5")
                .arg(words[i % words.size()])
                .arg(i)
                .arg(words[(i * 7) % words.size()])
                .arg(words[(i * 5) % words.size()])
                .arg(i * 31);
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(text), false);
    }
    XClipboardHistory::Save();
}

void BuildPasteByNameEntriesOf999Clipboards(benchmark::State& state)
{
    FillHistory();
    size_t count = 0;
    for (auto _ : state)
    {
        const AddSimpleByNameEntries entries = PasteByName::EntriesFromHistory();
        count = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = double(count);
}
BENCHMARK(BuildPasteByNameEntriesOf999Clipboards)->Unit(benchmark::kMillisecond);

// The summaries the window lists, newest first, one a line, for the peer.
QString WriteSummaries()
{
    const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/paste-by-name-summaries.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const auto& entry : PasteByName::EntriesFromHistory())
        file.write(entry->byNameText().toUtf8() + '\n');
    return path;
}

void HotKeyToPasteByNameWindowBesideBareQtWindow(benchmark::State& state)
{
    FillHistory();
    const QString summaries = WriteSummaries();
    if (summaries.isEmpty())
        return state.SkipWithError("the summaries could not be written for the peer");
    const QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("PasteByName")},
                             {QStringLiteral("PromptUID"), BenchActiveWindow::NumberedUID(910)},
                             {QStringLiteral("InitialSearch"), QStringLiteral("the")}};
    BenchActiveWindow::EngineBesidePeer desktop(
        gDisplay,
        BenchActiveWindow::HotKeyMacroFile(action, QStringLiteral("Paste by name"), QStringLiteral("By name"),
                                           900),
        QString::fromUtf8(QV_BARE_PICK_BY_NAME_WINDOW),
        {QStringLiteral("--title"), QString::fromUtf8(kTitle), QStringLiteral("--entries"), summaries});
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    // The first Escape empties the field, the second closes the window.
    BenchActiveWindow::SizedWindowBesidePeer(
        state, desktop,
        [&]
        {
            desktop.Watcher().Tap(KEY_ESC);
            desktop.Watcher().Tap(KEY_ESC);
        },
        kTitle, "Paste by Name window");
}
BENCHMARK(HotKeyToPasteByNameWindowBesideBareQtWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
