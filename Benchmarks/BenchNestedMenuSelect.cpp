// Selecting an item four titles deep ("File > Open Recent > Deeper > Gamma") in the GTK 3 test
// program and in the Qt one, both running on the same private X server with the accessibility
// bus: Select Menu Item, from the action's start until the program prints the item's line,
// against a bare libatspi client in a process of its own (Peers/BareMenuSelect.c, libatspi's
// default settings) that walks from the registry's desktop by names and presses the same item,
// timed from the request until both the program's line and the peer's answer have come.
//
// Each iteration's time is kept; the "median_ms" counter is the median of them (the mean that
// Google Benchmark reports is pulled up by the odd slow press).
//
// Needs a session bus that can start the accessibility bus: run it under dbus-run-session.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/XAXApplicationElement.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Clock.h"
#include "PrivateXServer.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

const QStringList kPath{QStringLiteral("File"), QStringLiteral("Open Recent"), QStringLiteral("Deeper"),
                        QStringLiteral("Gamma")};
const QByteArray kLine("menu File > Open Recent > Deeper > Gamma");
constexpr int kLineWaitMilliseconds = 5000;

// A child process whose standard output is read line by line.
struct LineReader
{
    QProcess process;
    QByteArray pending;

    // Waits until the process has printed `line` (or, with an empty `line`, any line, which
    // `said` receives) since the last call.
    bool Await(const QByteArray& line, QByteArray* said = nullptr)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kLineWaitMilliseconds)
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
            process.waitForReadyRead(kLineWaitMilliseconds);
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

void ReportMedian(benchmark::State& state, std::vector<double>& seconds)
{
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["p90_ms"] = seconds[seconds.size() * 9 / 10] * 1000;
}

void BM_SelectMenuItemFourDeep(benchmark::State& state)
{
    LineReader& program = Program(state);
    state.SetLabel(state.range(0) == 0 ? "Qt" : "GTK");
    ASelectMenuItem action;
    ApplicationTarget target;
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(XApplicationIdentifier::FromProcessIdentifier(program.process.processId()));
    action.SetTarget(target);
    action.SetMenuItemPath(kPath);
    std::vector<double> seconds;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        action.DoAction();
        const bool selected = !action.ThisActionHasFailed() && program.Await(kLine);
        const double took = double(timer.nsecsElapsed()) / 1e9;
        if (!selected)
        {
            state.SkipWithError("the item was not selected");
            break;
        }
        state.SetIterationTime(took);
        seconds.push_back(took);
    }
    ReportMedian(state, seconds);
}
BENCHMARK(BM_SelectMenuItemFourDeep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_BareAtspiSelectFourDeep(benchmark::State& state)
{
    LineReader& program = Program(state);
    state.SetLabel(state.range(0) == 0 ? "Qt" : "GTK");
    const QByteArray request =
        QByteArray::number(program.process.processId()) + '\t' + kPath.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::vector<double> seconds;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        gPeer.process.write(request);
        QByteArray answer;
        const bool answered = gPeer.Await({}, &answer);
        const bool selected = answered && answer == "pressed" && program.Await(kLine);
        const double took = double(timer.nsecsElapsed()) / 1e9;
        if (!selected)
        {
            state.SkipWithError(answered ? answer.constData() : "the bare peer did not answer");
            break;
        }
        state.SetIterationTime(took);
        seconds.push_back(took);
    }
    ReportMedian(state, seconds);
}
BENCHMARK(BM_BareAtspiSelectFourDeep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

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
    gQt.process.start(QStringLiteral(QV_ACCESSIBLE_TEST_APP), {});
    gGtk.process.setProcessEnvironment(environment);
    gGtk.process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_GTK_ACCESSIBLE_TEST_APP)});
    for (LineReader* program : {&gQt, &gGtk})
        if (!program->Await("ready") || !AwaitMenuBar(program->process.processId()))
        {
            fprintf(stderr, "a test program did not start or its menu bar never appeared (python3-gi and "
                            "gir1.2-gtk-3.0 are needed for the GTK one)\n");
            return 1;
        }
    gPeer.process.setProcessEnvironment(environment);
    gPeer.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gPeer.process.start(QStringLiteral(QV_BARE_MENU_SELECT), {});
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
