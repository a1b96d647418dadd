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

#include <chrono>
#include <thread>

#include <QFile>
#include <QProcess>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Macros/MMacroPreferenceFile.h"
#include "PrivateXServer.h"
#include "XCAF/XPropertyList.h"

using BenchActiveWindow::DesktopWatcher;
using BenchActiveWindow::Median;

namespace
{

QString gFilePanelDisplay;
const QByteArray kFilePanelTitle = "Pick the inputs";

QString FilePanelFolder()
{
    static const QString folder = [] {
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
    // F6, as the macro file stores its virtual key code.
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(97)},
                             {QStringLiteral("Modifiers"), qint64(0)},
                             {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Choose files")},
                            {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000601")},
                            {QStringLiteral("Triggers"), QVariantList{hotKey}},
                            {QStringLiteral("Actions"), QVariantList{prompt}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000600")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_19")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("File panels")},
                                  {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000602")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}}};
}

bool StartFilePanelEngine(QProcess& engine)
{
    if (!PlistWriteFile(FilePanelMacroFile(), MMacroPreferenceFile::MacroFilePath()))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gFilePanelDisplay);
    environment.remove(QStringLiteral("QUAVREL_DESKTOP"));
    engine.setProcessEnvironment(environment);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(QStringLiteral(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=x11")});
    if (!engine.waitForStarted())
        return false;
    const QByteArray line = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId()).toUtf8();
    QElapsedTimer limit;
    limit.start();
    while (engine.state() == QProcess::Running && limit.elapsed() < 30000)
    {
        QFile file(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log"));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(line))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool StartFilePanelPeer(QProcess& peer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gFilePanelDisplay);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.setReadChannel(QProcess::StandardOutput);
    peer.start(QStringLiteral(QV_BARE_FILE_PANEL), {});
    return peer.waitForStarted() && peer.waitForReadyRead(30000) && peer.readLine().startsWith("ready");
}

// One showing of the panel (it may take a while to list 5,000 files).
double TimeFilePanel(DesktopWatcher& watcher, const std::function<void()>& show, const std::function<void()>& close)
{
    return BenchActiveWindow::TimeShowing(watcher, show, close, nullptr, kFilePanelTitle, 20);
}

void HotKeyToFilePanelOn5000FilesBesideBareQtFileDialog(benchmark::State& state)
{
    DesktopWatcher watcher(gFilePanelDisplay);
    if (!watcher.Ok() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window did not take the keyboard");
    QProcess engine;
    if (!StartFilePanelEngine(engine))
        return state.SkipWithError("the engine did not log that it started");
    QProcess peer;
    if (!StartFilePanelPeer(peer))
        return state.SkipWithError("the peer did not start");
    if (!watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window lost the keyboard");

    const auto ask = [&] { watcher.Tap(KEY_F6); };
    const auto cancel = [&] { watcher.Tap(KEY_ESC); };
    const QByteArray showLine = "show " + FilePanelFolder().toLocal8Bit() + "\n";
    const auto show = [&]
    {
        peer.write(showLine);
        peer.waitForBytesWritten(1000);
    };
    const auto close = [&]
    {
        peer.write("close\n");
        peer.waitForBytesWritten(1000);
    };
    if (TimeFilePanel(watcher, ask, cancel) < 0)
        return state.SkipWithError("the panel did not take the keyboard and close on Escape");
    if (TimeFilePanel(watcher, show, close) < 0)
        return state.SkipWithError("the peer's panel did not take the keyboard and close");

    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        const double our = TimeFilePanel(watcher, ask, cancel);
        const double peerTime = TimeFilePanel(watcher, show, close);
        if (our < 0 || peerTime < 0)
            return state.SkipWithError("a panel did not show or close");
        state.SetIterationTime(our / 1000);
        ours.push_back(our);
        bare.push_back(peerTime);
    }
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["peer_median_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
    engine.terminate();
    engine.waitForFinished(30000);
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
