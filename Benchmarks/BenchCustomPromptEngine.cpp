// The Custom HTML Prompt as a user meets it: the engine program runs on a private X server with
// openbox, a window of another client has the keyboard, and F6 runs a macro whose one action is a
// Custom HTML Prompt on a form page. Measured from the key press until another X client sees a
// window titled as the page mapped; Return submits it once it has the keyboard and the client's
// window takes the keyboard back, outside the measurement.
// - Cold: the helper program starts for the prompt (HTMLPromptIdleSeconds 0, so it leaves as soon
//   as the prompt closed). Peer: the bare web view program (Peers/BareWebView.cpp) started and
//   told to show the same page (its window titled as the page too), from its start.
// - Warm: the helper already runs. Peer: a second view of the same page in the running bare
//   program. The first showing of each is not counted; ours and the peer's alternate.
// - Round trip: F7 runs a script in the open prompt that calls Quavrel.GetVariable 200 times
//   (page → helper → engine → helper → page, each synchronous); the page's mean per call. Peer:
//   the same loop in the bare program, its prompt() answered in the same process.
// - Idle: the engine's resident memory and wake-ups (context switches of all its threads over
//   10 s) before its first prompt (after a macro without one ran) and again after the helper
//   has left; each 10 s after the last work.
// Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchCustomPromptEngine
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include <QRegularExpression>

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Defines/QVPreferences.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
using Clock = std::chrono::steady_clock;
QString gDisplay;

const QByteArray kPageTitle = "Your Name";

QString PagePath()
{
    return QString::fromUtf8(QV_SOURCE_PREFIX) + QStringLiteral("Tests/Fixtures/CustomPrompt/Form.html");
}

QString LibraryPath()
{
    return QString::fromUtf8(QV_SOURCE_PREFIX) + QStringLiteral("Resources/CustomPrompt/QVCustomPromptLibrary.js");
}

const char kRoundTripScript[] =
    "(function () { var n = 200; var t = performance.now(); for (var i = 0; i < n; i++) "
    "Quavrel.GetVariable('Round Trip Probe'); return ((performance.now() - t) / n).toFixed(3); })()";

QVariant PromptMacroFile()
{
    QFile page(PagePath());
    page.open(QIODevice::ReadOnly);
    const QVariantMap prompt{{QStringLiteral("MacroActionType"), QStringLiteral("CustomPrompt")},
                             {QStringLiteral("UseText"), true},
                             {QStringLiteral("Text"), QString::fromUtf8(page.readAll())},
                             {QStringLiteral("Floating"), true}};
    const QVariantMap script{{QStringLiteral("MacroActionType"), QStringLiteral("ExecuteJavaScriptForCustomPrompt")},
                             {QStringLiteral("WindowID"), QString()},
                             {QStringLiteral("UseText"), true},
                             {QStringLiteral("Text"), QString::fromLatin1(kRoundTripScript)},
                             {QStringLiteral("DisplayKind"), QStringLiteral("Variable")},
                             {QStringLiteral("Variable"), QStringLiteral("Round Trip Mean")}};
    const QVariantMap log{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                          {QStringLiteral("Text"), QStringLiteral("Round trip mean %Variable%Round Trip Mean%")}};
    const QVariantMap f7{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                         {QStringLiteral("KeyCode"), qint64(98)},
                         {QStringLiteral("Modifiers"), qint64(0)},
                         {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    const QVariantMap roundTrip{{QStringLiteral("Name"), QStringLiteral("Round trip")},
                                {QStringLiteral("UID"), BenchActiveWindow::NumberedUID(905)},
                                {QStringLiteral("Triggers"), QVariantList{f7}},
                                {QStringLiteral("Actions"), QVariantList{script, log}}};
    // A macro without a prompt that sets the variable the form submits from a calculation (the
    // prompt's size is one): run before the idle engine's first figure, so that what the figures
    // differ by is what the prompt left, not the first use of the calculation's Unicode tables.
    const QVariantMap set{{QStringLiteral("MacroActionType"), QStringLiteral("SetVariableToCalculation")},
                          {QStringLiteral("Variable"), QStringLiteral("Name")},
                          {QStringLiteral("Text"), QStringLiteral("WINDOW(Width)*0+300")}};
    const QVariantMap warmLog{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                              {QStringLiteral("Text"), QStringLiteral("Warmed %Variable%Name%")}};
    QVariantMap f8 = f7;
    f8.insert(QStringLiteral("KeyCode"), qint64(100));
    const QVariantMap warm{{QStringLiteral("Name"), QStringLiteral("Warm up")},
                           {QStringLiteral("UID"), BenchActiveWindow::NumberedUID(906)},
                           {QStringLiteral("Triggers"), QVariantList{f8}},
                           {QStringLiteral("Actions"), QVariantList{set, warmLog}}};
    return BenchActiveWindow::WithMoreMacros(
        BenchActiveWindow::HotKeyMacroFile(prompt, QStringLiteral("HTML prompt"), QStringLiteral("Prompts"), 900),
        {roundTrip, warm});
}

QString EngineLog()
{
    QFile file(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QProcessEnvironment OnDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    environment.remove(QStringLiteral("QUAVREL_DESKTOP"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // As the engine gives its helper: the web engine's sandbox refuses to run as root.
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return environment;
}

// A /proc/PID/status field in kB, or 0.
double StatusKilobytes(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Every context switch of every thread of the process so far: each is a wake-up.
qint64 ContextSwitches(qint64 pid)
{
    qint64 total = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

// The helper programs `parent` has running.
int HelperProcesses(qint64 parent)
{
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = status.read(4096);
        if (text.startsWith("Name:\tquavrel-htmlpro") && text.contains("\nPPid:\t" + QByteArray::number(parent) + "\n"))
            ++count;
    }
    return count;
}

bool WaitForNoHelper(qint64 engine, double seconds = 30)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(qint64(seconds * 1000));
    while (HelperProcesses(engine) != 0)
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The engine on the prompt macro file, started with the helper's idle time set.
class Engine
{
public:
    explicit Engine(double idleSeconds)
    {
        QVPreferences::Set(QVPreferences::kHTMLPromptIdleSecondsID, idleSeconds);
    }
    ~Engine()
    {
        mProcess.terminate();
        mProcess.waitForFinished(30000);
        QVPreferences::Remove(QVPreferences::kHTMLPromptIdleSecondsID);
    }
    bool Start()
    {
        if (!PlistWriteFile(PromptMacroFile(), MMacroPreferenceFile::MacroFilePath()))
            return false;
        mProcess.setProcessEnvironment(OnDisplay());
        mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        mProcess.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=x11")});
        if (!mProcess.waitForStarted())
            return false;
        const QString line = QStringLiteral("Quavrel Engine started (pid %1)").arg(mProcess.processId());
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (mProcess.state() == QProcess::Running && Clock::now() < deadline)
        {
            if (EngineLog().contains(line))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    qint64 Pid() const { return mProcess.processId(); }

private:
    QProcess mProcess;
};

// The bare web view program, told over its standard input.
class BarePeer
{
public:
    bool Start()
    {
        mProcess.setProcessEnvironment(OnDisplay());
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QString::fromUtf8(QV_BARE_WEB_VIEW), {QStringLiteral("-platform"), QStringLiteral("xcb")});
        return mProcess.waitForStarted();
    }
    void Tell(const QString& line)
    {
        mProcess.write((line + QLatin1Char('\n')).toUtf8());
        mProcess.waitForBytesWritten(1000);
    }
    // The next line it prints that starts with `prefix`.
    QString WaitForLine(const QByteArray& prefix, int milliseconds = 30000)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < deadline)
        {
            while (mProcess.canReadLine())
            {
                const QByteArray line = mProcess.readLine().trimmed();
                if (line.startsWith(prefix))
                    return QString::fromUtf8(line.mid(prefix.size()));
            }
            mProcess.waitForReadyRead(100);
        }
        return QString();
    }
    void End()
    {
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(10000))
        {
            mProcess.kill();
            mProcess.waitForFinished(10000);
        }
    }
    ~BarePeer()
    {
        if (mProcess.state() != QProcess::NotRunning)
            End();
    }

private:
    QProcess mProcess;
};

// The milliseconds from `show` until a window titled as the page is mapped, as another client
// sees it; then `close` and the window gone, the keyboard back with the watcher's window;
// negative when any of that did not happen.
double TimeMapping(BenchActiveWindow::DesktopWatcher& watcher, const std::function<void()>& show,
                   const std::function<void()>& close)
{
    watcher.Drain();
    const Clock::time_point start = Clock::now();
    show();
    const xcb_window_t window = watcher.WaitForMapped(kPageTitle, 30);
    const Clock::time_point shown = Clock::now();
    if (!window)
    {
        std::fprintf(stderr, "no window came\n");
        return -1;
    }
    close();
    if (!watcher.WaitForUnmapped(window, 10))
    {
        std::fprintf(stderr, "the window did not go\n");
        return -1;
    }
    if (!watcher.FocusOwnWindow())
    {
        std::fprintf(stderr, "the keyboard did not come back\n");
        return -1;
    }
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

// Return in our prompt, once it has the keyboard, submits it.
std::function<void()> Submit(BenchActiveWindow::DesktopWatcher& watcher)
{
    return [&watcher]
    {
        watcher.WaitForActive([&](xcb_window_t active) { return watcher.Title(active) == kPageTitle; }, 10);
        watcher.Tap(KEY_ENTER);
    };
}

void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& peer)
{
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["peer_median_ms"] = Median(peer);
    state.counters["ratio"] = Median(ours) / Median(peer);
}

void HotKeyToHTMLPromptColdBesideBareWebViewStart(benchmark::State& state)
{
    BenchActiveWindow::DesktopWatcher watcher(gDisplay);
    Engine engine(0);
    if (!watcher.Ok() || !watcher.FocusOwnWindow() || !engine.Start() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the engine or the watcher's window did not start");
    std::vector<double> ours, peer;
    for (auto _ : state)
    {
        if (!WaitForNoHelper(engine.Pid()))
            return state.SkipWithError("the helper did not leave after its prompt");
        const double our = TimeMapping(
            watcher, [&] { watcher.Tap(KEY_F6); }, Submit(watcher));
        BarePeer bare;
        const double bareTime = TimeMapping(
            watcher,
            [&]
            {
                bare.Start();
                bare.Tell(QStringLiteral("show ") + PagePath());
            },
            [&] { bare.End(); });
        if (our < 0 || bareTime < 0)
            return state.SkipWithError("a window did not show or close");
        state.SetIterationTime(our / 1000);
        ours.push_back(our);
        peer.push_back(bareTime);
    }
    Report(state, ours, peer);
}

void HotKeyToHTMLPromptWarmBesideSecondBareWebView(benchmark::State& state)
{
    BenchActiveWindow::DesktopWatcher watcher(gDisplay);
    Engine engine(3600);
    BarePeer bare;
    if (!watcher.Ok() || !watcher.FocusOwnWindow() || !engine.Start() || !bare.Start() ||
        bare.WaitForLine("ready").isNull() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the engine, the peer or the watcher's window did not start");
    const auto ours = [&] { watcher.Tap(KEY_F6); };
    const auto submit = Submit(watcher);
    const auto show = [&] { bare.Tell(QStringLiteral("show ") + PagePath()); };
    const auto close = [&] { bare.Tell(QStringLiteral("close")); };
    if (TimeMapping(watcher, ours, submit) < 0 || TimeMapping(watcher, show, close) < 0)
        return state.SkipWithError("a first window did not show or close");
    std::vector<double> ourTimes, peerTimes;
    for (auto _ : state)
    {
        const double our = TimeMapping(watcher, ours, submit);
        const double peer = TimeMapping(watcher, show, close);
        if (our < 0 || peer < 0)
            return state.SkipWithError("a window did not show or close");
        state.SetIterationTime(our / 1000);
        ourTimes.push_back(our);
        peerTimes.push_back(peer);
    }
    Report(state, ourTimes, peerTimes);
}

void GetVariableRoundTripBesideInProcessPrompt(benchmark::State& state)
{
    BenchActiveWindow::DesktopWatcher watcher(gDisplay);
    Engine engine(3600);
    BarePeer bare;
    if (!watcher.Ok() || !watcher.FocusOwnWindow() || !engine.Start() || !bare.Start() ||
        bare.WaitForLine("ready").isNull())
        return state.SkipWithError("the engine, the peer or the watcher's window did not start");
    watcher.Tap(KEY_F6);
    if (!watcher.WaitForActive([&](xcb_window_t active) { return watcher.Title(active) == kPageTitle; }, 30))
        return state.SkipWithError("the prompt did not show");
    static const QRegularExpression mean(QStringLiteral("Round trip mean ([0-9.]+)"));
    std::vector<double> ours, peer;
    for (auto _ : state)
    {
        const qsizetype before = EngineLog().count(QStringLiteral("Round trip mean "));
        watcher.Tap(KEY_F7);
        QString found;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (found.isEmpty() && Clock::now() < deadline)
        {
            const QString log = EngineLog();
            if (log.count(QStringLiteral("Round trip mean ")) > before)
            {
                QRegularExpressionMatchIterator it = mean.globalMatch(log);
                while (it.hasNext())
                    found = it.next().captured(1);
            }
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        bare.Tell(QStringLiteral("roundtrip %1 %2").arg(PagePath(), LibraryPath()));
        const QString bareMean = bare.WaitForLine("roundtrip ");
        if (found.isEmpty() || bareMean.isEmpty())
            return state.SkipWithError("a round trip gave no figure");
        state.SetIterationTime(found.toDouble() / 1000);
        ours.push_back(found.toDouble());
        peer.push_back(bareMean.toDouble());
    }
    watcher.Tap(KEY_ENTER);
    Report(state, ours, peer);
}

void IdleEngineBeforeAndAfterHTMLPrompt(benchmark::State& state)
{
    BenchActiveWindow::DesktopWatcher watcher(gDisplay);
    Engine engine(0);
    if (!watcher.Ok() || !watcher.FocusOwnWindow() || !engine.Start() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the engine or the watcher's window did not start");
    // What a macro's run leaves to do (variables written, statistics, coalesced saves) is done
    // by then, as are the engine's own start-up and the helper's reaping.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::seconds(10)); };
    const auto wakeUps = [&]
    {
        const qint64 before = ContextSwitches(engine.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(10));
        return double(ContextSwitches(engine.Pid()) - before);
    };
    double rssBefore = 0, rssAfter = 0, wakeBefore = 0, wakeAfter = 0, anonBefore = 0, anonAfter = 0;
    for (auto _ : state)
    {
        watcher.Tap(KEY_F8);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (!EngineLog().contains(QStringLiteral("Warmed 300")) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
        rssBefore = StatusKilobytes(engine.Pid(), "VmRSS:") / 1024;
        anonBefore = StatusKilobytes(engine.Pid(), "RssAnon:") / 1024;
        wakeBefore = wakeUps();
        if (TimeMapping(watcher, [&] { watcher.Tap(KEY_F6); }, Submit(watcher)) < 0 ||
            !WaitForNoHelper(engine.Pid()))
            return state.SkipWithError("the prompt did not show and close, or its helper stayed");
        settle();
        rssAfter = StatusKilobytes(engine.Pid(), "VmRSS:") / 1024;
        anonAfter = StatusKilobytes(engine.Pid(), "RssAnon:") / 1024;
        wakeAfter = wakeUps();
    }
    state.counters["anon_growth_mb"] = anonAfter - anonBefore;
    state.counters["rss_before_mb"] = rssBefore;
    state.counters["rss_after_mb"] = rssAfter;
    state.counters["rss_growth_mb"] = rssAfter - rssBefore;
    state.counters["wakeups_10s_before"] = wakeBefore;
    state.counters["wakeups_10s_after"] = wakeAfter;
}

BENCHMARK(HotKeyToHTMLPromptColdBesideBareWebViewStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(HotKeyToHTMLPromptWarmBesideSecondBareWebView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(GetVariableRoundTripBesideInProcessPrompt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(IdleEngineBeforeAndAfterHTMLPrompt)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
