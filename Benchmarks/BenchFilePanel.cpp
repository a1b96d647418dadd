// Prompt for File's panel as a user meets it: the engine program runs on a private X server with
// openbox, a window of another client has the keyboard, and a hot key runs a macro whose one
// action asks for files in a folder of 5,000. Measured from the key press until another X
// client sees _NET_ACTIVE_WINDOW name the panel (titled "Pick the inputs"); Escape then closes
// it, outside the measurement. The peer is a bare Qt Widgets program (Peers/BareFilePanel.cpp),
// started beforehand, told over a pipe to open Qt's own file dialog on the same folder with the
// same title and activate it; measured from the write to the same sight. The two alternate, one
// showing each per iteration; the first of each is not counted. Run under a session bus of its
// own:
//   dbus-run-session -- Benchmarks/BenchFilePanel
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians).
#include "BenchSupport.h"

#include <linux/input-event-codes.h>

#include <QDir>
#include <QFile>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
using BenchActiveWindow::DesktopWatcher;
using BenchActiveWindow::EngineBesidePeer;

QString gFilePanelDisplay;
const QByteArray kFilePanelTitle = "Pick the inputs";

QString FilePanelFolder()
{
    static const QString folder = []
    {
        const QString path = QDir::tempPath() + QStringLiteral("/BenchFilePanel/Inputs");
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        for (int i = 0; i < 5000; ++i)
        {
            QFile file(path + QStringLiteral("/Input %1.txt").arg(i, 4, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
        }
        return path;
    }();
    return folder;
}

QVariant FilePanelMacroFile()
{
    const QVariantMap prompt{{QStringLiteral("MacroActionType"), QStringLiteral("PromptForFile")},
                             {QStringLiteral("FileType"), QStringLiteral("Files")},
                             {QStringLiteral("Variable"), QStringLiteral("Chosen")},
                             {QStringLiteral("Parameter"), QString()},
                             {QStringLiteral("WindowTitle"), QString::fromLatin1(kFilePanelTitle)},
                             {QStringLiteral("Location"), FilePanelFolder()}};
    return BenchActiveWindow::HotKeyMacroFile(prompt, QStringLiteral("Choose files"),
                                              QStringLiteral("File panels"), 600);
}

// One showing of the panel (it may take a while to list 5,000 files).
double TimeFilePanel(DesktopWatcher& watcher, const std::function<void()>& show,
                     const std::function<void()>& close)
{
    return BenchActiveWindow::TimeShowing(watcher, show, close, nullptr, kFilePanelTitle, 20);
}

void HotKeyToFilePanelOn5000FilesBesideBareQtFileDialog(benchmark::State& state)
{
    EngineBesidePeer desktop(gFilePanelDisplay, FilePanelMacroFile(), QString::fromUtf8(QV_BARE_FILE_PANEL));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    auto& watcher = desktop.Watcher();

    const auto ask = [&] { watcher.Tap(KEY_F6); };
    const auto cancel = [&] { watcher.Tap(KEY_ESC); };
    const auto show = desktop.TellPeer("show " + FilePanelFolder().toLocal8Bit() + "\n");
    const auto close = desktop.TellPeer("close\n");
    if (TimeFilePanel(watcher, ask, cancel) < 0)
        return state.SkipWithError("the panel did not take the keyboard and close on Escape");
    if (TimeFilePanel(watcher, show, close) < 0)
        return state.SkipWithError("the peer's panel did not take the keyboard and close");

    BenchActiveWindow::MeasureBesidePeer(
        state, [&] { return TimeFilePanel(watcher, ask, cancel); },
        [&] { return TimeFilePanel(watcher, show, close); });
}
BENCHMARK(HotKeyToFilePanelOn5000FilesBesideBareQtFileDialog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gFilePanelDisplay, true);
}
