// The alert as a user meets it: the engine program runs on a private X server with openbox, a
// window of another client has the keyboard, and a hot key runs a macro whose one action is an
// Alert. Measured from the key press until another X client sees _NET_ACTIVE_WINDOW name a
// window titled "Quavrel" (mapped, in front and with the keyboard); Return then closes it and
// the other client's window takes the keyboard back, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareAlertWindow.cpp), started beforehand, told
// over a pipe to map a window of the alert's size with two buttons and activate it; measured
// from the write to the same sight of the window. Both measure showing, not starting up.
// The two alternate, one showing each per iteration, so that both meet the same load; the
// first showing of each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchAlertWindow
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and the
// alert's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>

#include "Macros/MMacroPreferenceFile.h"
#include "BenchDesktopWatcher.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "XCAF/XPropertyList.h"

namespace
{

QString gDisplay;

QVariant AlertMacroFile()
{
    const QVariantMap alert{{QStringLiteral("MacroActionType"), QStringLiteral("Alert")},
                            {QStringLiteral("Title"), QStringLiteral("Copy the reports?")},
                            {QStringLiteral("Text"), QStringLiteral("The copy is about to start.")},
                            {QStringLiteral("SoundPath"), QString()}};
    // F6, as the macro file stores its virtual key code.
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(97)},
                             {QStringLiteral("Modifiers"), qint64(0)},
                             {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Alert")},
                            {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000501")},
                            {QStringLiteral("Triggers"), QVariantList{hotKey}},
                            {QStringLiteral("Actions"), QVariantList{alert}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000500")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_19")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Alerts")},
                                  {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000502")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}}};
}

// Starts the engine on the alert's macro file and waits until it has launched.
bool StartEngine(QProcess& engine)
{
    if (!PlistWriteFile(AlertMacroFile(), MMacroPreferenceFile::MacroFilePath()))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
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

bool StartPeer(QProcess& peer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.setReadChannel(QProcess::StandardOutput);
    peer.start(QStringLiteral(QV_BARE_ALERT_WINDOW), {});
    return peer.waitForStarted() && peer.waitForReadyRead(30000) && peer.readLine().startsWith("ready");
}

// One showing: `show` makes the window appear, `close` takes it away again; the milliseconds
// from `show` until the watcher sees the window titled "Quavrel" active, or a negative value
// when it did not come or did not go. The user's window has the keyboard before and after;
// `shownSize` receives the window's size while it shows.
double TimeShowing(DesktopWatcher& watcher, const std::function<void()>& show, const std::function<void()>& close,
                   QSize* shownSize = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    show();
    const xcb_window_t window =
        watcher.WaitForActive([&](xcb_window_t active) { return watcher.Title(active) == "Quavrel"; }, 10);
    const auto shown = std::chrono::steady_clock::now();
    if (!window)
        return -1;
    if (shownSize)
        *shownSize = watcher.Size(window);
    close();
    if (!watcher.WaitForActive([&](xcb_window_t active) { return active != window; }, 10) ||
        !watcher.FocusOwnWindow())
        return -1;
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

// Ours and the peer's showings alternate, so that both see the same load on the machine.
void HotKeyToFocusedAlertBesideBareQtWindow(benchmark::State& state)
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
    // The engine starts with the keyboard where it was.
    if (!watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window lost the keyboard");

    const auto alert = [&] { watcher.Tap(KEY_F6); };
    const auto answer = [&] { watcher.Tap(KEY_ENTER); };
    // A first showing of each, not counted, which also tells the peer the alert's size.
    QSize size;
    if (TimeShowing(watcher, alert, answer, &size) < 0 || size.isEmpty())
        return state.SkipWithError("the alert did not take the keyboard and close on Return");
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
        const double our = TimeShowing(watcher, alert, answer);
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
BENCHMARK(HotKeyToFocusedAlertBesideBareQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
