// Selecting an item four titles deep ("File > Open Recent > Deeper > Gamma") in the GTK 3 test
// program and in the Qt one, both running on the same private X server with the accessibility
// bus: Select Menu Item, from the action's start until the program prints the item's line,
// against a bare libatspi client in a process of its own (Peers/BareMenuSelect.c, libatspi's
// default settings) that walks from the registry's desktop by names and presses the same item,
// timed from the request until both the program's line and the peer's answer have come.
//
// Each program is put in front first, as a user's selection usually finds it (an action on a
// program in the back activates it and gives the front back after, which a bare walk never does).
// The two selections take turns within each iteration; the counters are their medians and the
// ratio (the mean that Google Benchmark reports is pulled up by the odd slow press).
//
// Run with BENCH_COUNT_CALLS=1 to have each print the calls one selection makes on the
// accessibility bus (seen by dbus-monitor), by method; with 2, each call too. Calls over a
// program's own connection, which libatspi opens to GTK programs, are not seen there.
//
// Needs a session bus that can start the accessibility bus: run it under dbus-run-session.
#include <algorithm>
#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QSet>

#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "BenchAccessibilityBus.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/XAXApplicationElement.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Clock.h"
#include "PrivateXServer.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XRunningApplicationsList.h"
#include "QVBuiltPaths.h"

namespace
{

const QStringList kPath{QStringLiteral("File"), QStringLiteral("Open Recent"), QStringLiteral("Deeper"),
                        QStringLiteral("Gamma")};
const QByteArray kLine("menu File > Open Recent > Deeper > Gamma");
constexpr int kLineWaitMilliseconds = 5000;
constexpr int kStartWaitMilliseconds = 30000;

// A child process whose standard output is read line by line.
struct LineReader
{
    QProcess process;
    QByteArray pending;

    // Waits until the process has printed `line` (or, with an empty `line`, any line, which
    // `said` receives) since the last call.
    bool Await(const QByteArray& line, QByteArray* said = nullptr, int milliseconds = kLineWaitMilliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds)
        {
            pending += process.readAllStandardOutput();
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0;)
            {
                const QByteArray got = pending.left(end);
                pending.remove(0, end + 1);
                if (line.isEmpty() || got == line)
                {
                    if (said)
                        *said = got;
                    return true;
                }
            }
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(milliseconds);
        }
        return false;
    }
};

LineReader gQt;
LineReader gGtk;
LineReader gPeer;

LineReader& Program(benchmark::State& state)
{
    return state.range(0) == 0 ? gQt : gGtk;
}

const char* ToolkitOf(benchmark::State& state)
{
    return state.range(0) == 0 ? "Qt" : "GTK";
}

// Prints the method calls made on the accessibility bus while `select` runs, once per label.
void CountCalls(const std::string& label, const std::function<void()>& select)
{
    static QSet<std::string> counted;
    if (qEnvironmentVariableIsEmpty("BENCH_COUNT_CALLS") || counted.contains(label))
        return;
    counted.insert(label);
    const std::optional<QByteArray> monitored = QVAccessibilityBusCallsDuring(select);
    if (!monitored)
        return;
    const QByteArray& seen = *monitored;
    QMap<QByteArray, int> byMethod;
    int calls = 0;
    for (const QByteArray& line : seen.split('\n'))
        if (line.startsWith("method call"))
        {
            ++calls;
            const qsizetype member = line.indexOf("member=");
            ++byMethod[member < 0 ? line : line.mid(member + 7)];
            if (qEnvironmentVariable("BENCH_COUNT_CALLS") == QLatin1String("2"))
                fprintf(stderr, "  %s\n", line.constData());
        }
    fprintf(stderr, "%s: %d calls on the accessibility bus per selection:", label.c_str(), calls);
    for (auto it = byMethod.cbegin(); it != byMethod.cend(); ++it)
        fprintf(stderr, " %s %d", it.key().constData(), it.value());
    fprintf(stderr, "\n");
}

// Puts the program in front; false when it does not come there.
bool BringToFront(LineReader& program)
{
    const qint64 process = program.process.processId();
    const auto isFront = [process]
    {
        const auto front = XRunningApplicationsList::GetApplication(1);
        return front && front->processIdentifier() == process;
    };
    if (isFront())
        return true;
    QVRRunningApplication::RunningApplicationWithProcessIdentifier(process).activateOneWindow();
    QElapsedTimer waited;
    waited.start();
    while (!isFront() && waited.elapsed() < kLineWaitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return isFront();
}

// One selection through the action: the time from its start until the program's line, and the
// time the action itself took; nullopt when the item was not selected.
std::optional<std::pair<double, double>> SelectThroughAction(ASelectMenuItem& action, LineReader& program)
{
    QElapsedTimer timer;
    timer.start();
    action.DoAction();
    const double returned = double(timer.nsecsElapsed()) / 1e9;
    if (action.ThisActionHasFailed() || !program.Await(kLine))
        return std::nullopt;
    return std::pair(double(timer.nsecsElapsed()) / 1e9, returned);
}

// One selection by the bare peer: the time from the request until both its answer and the
// program's line have come; nullopt, with the peer's answer in `why`, when it was not selected.
std::optional<double> SelectThroughPeer(const QByteArray& request, LineReader& program, QByteArray& why)
{
    QElapsedTimer timer;
    timer.start();
    gPeer.process.write(request);
    why = "the bare peer did not answer";
    if (!gPeer.Await({}, &why) || why != "pressed" || !program.Await(kLine))
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e9;
}

// Each iteration selects the item once through the action and once through the peer, in turns
// that swap every iteration, so that both see the same load on a shared machine; the iteration
// time is the action's. Counters: both medians, their ratio, and the median of the action's own
// time (the rest is the program's reaction to the press).
void BM_SelectFourDeepAgainstBareWalk(benchmark::State& state)
{
    LineReader& program = Program(state);
    state.SetLabel(ToolkitOf(state));
    if (!BringToFront(program))
    {
        state.SkipWithError("the program did not come to the front");
        return;
    }
    ASelectMenuItem action;
    ApplicationTarget target;
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(XApplicationIdentifier::FromProcessIdentifier(program.process.processId()));
    action.SetTarget(target);
    action.SetMenuItemPath(kPath);
    const QByteArray request =
        QByteArray::number(program.process.processId()) + '\t' + kPath.join(QLatin1Char('\t')).toUtf8() + '\n';
    QByteArray why;
    CountCalls(std::string("Select Menu Item ") + ToolkitOf(state), [&] { SelectThroughAction(action, program); });
    CountCalls(std::string("bare walk ") + ToolkitOf(state), [&] { SelectThroughPeer(request, program, why); });
    std::vector<double> ours;
    std::vector<double> returned;
    std::vector<double> bare;
    bool peerFirst = false;
    for (auto _ : state)
    {
        std::optional<double> peer;
        if (peerFirst && !(peer = SelectThroughPeer(request, program, why)))
        {
            state.SkipWithError(why.constData());
            break;
        }
        const auto selected = SelectThroughAction(action, program);
        if (!selected)
        {
            state.SkipWithError("the item was not selected through the action");
            break;
        }
        if (!peerFirst && !(peer = SelectThroughPeer(request, program, why)))
        {
            state.SkipWithError(why.constData());
            break;
        }
        peerFirst = !peerFirst;
        state.SetIterationTime(selected->first);
        ours.push_back(selected->first);
        returned.push_back(selected->second);
        bare.push_back(*peer);
    }
    if (ours.empty())
        return;
    state.counters["ours_median_ms"] = Median(ours) * 1000;
    state.counters["bare_median_ms"] = Median(bare) * 1000;
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["action_median_ms"] = Median(returned) * 1000;
}
BENCHMARK(BM_SelectFourDeepAgainstBareWalk)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(4.0);

QProcessEnvironment ProgramEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // GTK 3 loads its bridge whenever the accessibility bus is there; settings stay in memory.
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    return environment;
}

// Waits until the registry lists the program with its menu bar.
bool AwaitMenuBar(qint64 process)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (!XAXApplicationElement(process).GetMenuBar().IsEmpty())
            return true;
        Platform::Clock::Get().Sleep(0.1);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    // The selection finds its application through the running-applications list of the X11
    // desktop, as the engine does.
    QString display;
    auto desktop = QVOpenDesktopOnPrivateXServer(display);
    if (!desktop)
        return 1;
    Platform::XDesktop::Install(desktop);
    auto accessibility = Platform::AtspiAccessibility::Start();
    if (!accessibility->WaitUntilConnected(30))
    {
        fprintf(stderr, "no accessibility bus (run under dbus-run-session)\n");
        return 1;
    }
    Platform::Accessibility::Install(accessibility);
    // As the engine does at start: programs expose themselves while the switch is on.
    accessibility->SetEnabled(true);

    const QProcessEnvironment environment = ProgramEnvironment(display);
    gQt.process.setProcessEnvironment(environment);
    gQt.process.start(QString::fromUtf8(QV_ACCESSIBLE_TEST_APP), {});
    gGtk.process.setProcessEnvironment(environment);
    gGtk.process.start(QStringLiteral("/usr/bin/python3"), {QString::fromUtf8(QV_GTK_ACCESSIBLE_TEST_APP)});
    for (LineReader* program : {&gQt, &gGtk})
        if (!program->Await("ready", nullptr, kStartWaitMilliseconds) || !AwaitMenuBar(program->process.processId()))
        {
            fprintf(stderr, "a test program did not start or its menu bar never appeared (python3-gi and "
                            "gir1.2-gtk-3.0 are needed for the GTK one)\n");
            return 1;
        }
    gPeer.process.setProcessEnvironment(environment);
    gPeer.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gPeer.process.start(QString::fromUtf8(QV_BARE_MENU_SELECT), {});
    if (!gPeer.process.waitForStarted())
    {
        fprintf(stderr, "the bare peer did not start\n");
        return 1;
    }
    XRunningApplicationsList::Start();
    for (int attempt = 0; attempt < 200 && !XRunningApplicationsList::GetApplication(2); ++attempt)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    XRunningApplicationsList::Stop();
    for (LineReader* process : {&gPeer, &gQt, &gGtk})
    {
        process->process.kill();
        process->process.waitForFinished();
    }
    Platform::XDesktop::Install(nullptr);
    desktop.reset();
    TestSupport::PrivateXServer::Stop();
    return 0;
}
