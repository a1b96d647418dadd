// Prompt for Snippet as a user meets it: the engine program runs on a private X server with
// openbox, a window of another client has the keyboard, and a hot key runs a macro whose one
// action shows a snippet of twenty lines, each a piece of text and a one-line field. Measured
// from the key press until another X client sees _NET_ACTIVE_WINDOW name the window titled
// "Quavrel" (laid out, mapped, in front, with the keyboard); Return then presses OK (the
// result is shown in no window: the disposition is a variable) outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareSnippetWindow.cpp), started beforehand,
// which on a line over a pipe builds the same twenty lines by hand in a window of the snippet
// window's size and activates it; measured from the write to the same sight of the window. The
// two alternate, one showing each per iteration, so that both meet the same load. Run under a
// session bus of its own:
//   dbus-run-session -- Benchmarks/BenchPromptForSnippet
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and the
// window's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Macros/MMacroPreferenceFile.h"
#include "PrivateXServer.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
using BenchActiveWindow::DesktopWatcher;
using BenchActiveWindow::TimeShowing;

QString gDisplay;

QVariant PromptMacroFile()
{
    QString snippet;
    for (int row = 0; row < 20; ++row)
        snippet += QStringLiteral("Line %1 says %Ask:value %1%\n").arg(row + 1);
    const QVariantMap prompt{{QStringLiteral("MacroActionType"), QStringLiteral("PromptForSnippet")},
                             {QStringLiteral("Text"), snippet},
                             {QStringLiteral("DisplayKind"), QStringLiteral("Variable")},
                             {QStringLiteral("Variable"), QStringLiteral("Bench Snippet")}};
    // F6, as the macro file stores its virtual key code.
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(97)},
                             {QStringLiteral("Modifiers"), qint64(0)},
                             {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Snippet")},
                            {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000611")},
                            {QStringLiteral("Triggers"), QVariantList{hotKey}},
                            {QStringLiteral("Actions"), QVariantList{prompt}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000610")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_19")},
        {QStringLiteral("MacroGroups"),
         QVariantList{
             QVariantMap{{QStringLiteral("Name"), QStringLiteral("Snippets")},
                         {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000612")},
                         {QStringLiteral("Macros"), QVariantList{macro}}}}}};
}

// Starts the engine on the prompt's macro file and waits until it has launched.
bool StartEngine(QProcess& engine)
{
    if (!PlistWriteFile(PromptMacroFile(), MMacroPreferenceFile::MacroFilePath()))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    environment.remove(QStringLiteral("QUAVREL_DESKTOP"));
    engine.setProcessEnvironment(environment);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=x11")});
    if (!engine.waitForStarted())
        return false;
    const QByteArray line =
        QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId()).toUtf8();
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

bool StartPeer(QProcess& peer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.setReadChannel(QProcess::StandardOutput);
    peer.start(QString::fromUtf8(QV_BARE_SNIPPET_WINDOW), {});
    return peer.waitForStarted() && peer.waitForReadyRead(30000) && peer.readLine().startsWith("ready");
}

void HotKeyToFocusedSnippetBesideBareQtWindow(benchmark::State& state)
{
    DesktopWatcher watcher(gDisplay);
    if (!watcher.Ok() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window did not take the keyboard");
    QProcess engine;
    if (!StartEngine(engine))
        return state.SkipWithError("the engine did not log that it started");
    QProcess peer;
    if (!StartPeer(peer))
        return state.SkipWithError("the peer did not start");
    if (!watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window lost the keyboard");

    const auto prompt = [&] { watcher.Tap(KEY_F6); };
    const auto submit = [&] { watcher.Tap(KEY_ENTER); };
    QSize size;
    if (TimeShowing(watcher, prompt, submit, &size) < 0 || size.isEmpty())
        return state.SkipWithError("the prompt did not take the keyboard and close on Return");
    const QByteArray showLine = QStringLiteral("show %1 %2\n").arg(size.width()).arg(size.height()).toUtf8();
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
    if (TimeShowing(watcher, show, close) < 0)
        return state.SkipWithError("the peer's window did not take the keyboard and close");

    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        const double our = TimeShowing(watcher, prompt, submit);
        const double peerTime = TimeShowing(watcher, show, close);
        if (our < 0 || peerTime < 0)
            return state.SkipWithError("a window did not show or close");
        state.SetIterationTime(our / 1000);
        ours.push_back(our);
        bare.push_back(peerTime);
    }
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["peer_median_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
    engine.terminate();
    engine.waitForFinished(30000);
}
BENCHMARK(HotKeyToFocusedSnippetBesideBareQtWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
