// The application switcher as a user meets it: the engine program runs on a private X server
// with openbox beside fifty xmessage clients that stand for applications (each with a desktop
// entry), a window of another client has the keyboard, and a hot key (F6) runs a macro whose one
// action opens the switcher as an icon grid. Measured from the key press until another X client
// sees _NET_ACTIVE_WINDOW name the switcher (mapped, in front, the keyboard grabbed); Escape then
// closes it and the other client's window takes the keyboard back, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareSwitcherWindow.cpp), started beforehand, told
// over a pipe to map a frameless window of the switcher's size with a QListView of the same fifty
// names and icons and activate it; measured from the write to the same sight of the window.
// Cold is the first showing of each (the switcher reads the icons then), warm the tenth and on.
// Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchProgramSwitcher
// Time: ours (mean, warm). Counters: ours_median_ms, peer_median_ms, ratio (warm medians);
// ours_cold_ms, peer_cold_ms, cold_ratio.
#include <QDir>
#include <QProcess>

#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
constexpr int kClients = 50;
constexpr int kWarmFrom = 10;

QVariant SwitcherMacroFile()
{
    const QVariantMap switcher{{QStringLiteral("MacroActionType"), QStringLiteral("ProgramSwitcher")},
                               {QStringLiteral("WindowType"), QStringLiteral("IconGrid")}};
    return BenchActiveWindow::HotKeyMacroFile(switcher, QStringLiteral("Switch"), QStringLiteral("Switching"),
                                              600);
}

// Fifty xmessage clients, each with a desktop entry, ended when it goes.
class Clients
{
public:
    explicit Clients(const QString& display)
    {
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(folder);
        for (int i = 1; i <= kClients; ++i)
        {
            const QString name = QStringLiteral("App%1").arg(i);
            QFile entry(folder + QStringLiteral("/qvbench-app%1.desktop").arg(i));
            if (entry.open(QIODevice::WriteOnly))
                entry.write(
                    QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=xmessage -name %1 %1\n"
                                   "StartupWMClass=%1\n")
                        .arg(name)
                        .toUtf8());
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), display);
            process->setProcessEnvironment(environment);
            process->start(QStringLiteral("xmessage"), {QStringLiteral("-name"), name, name});
            mProcesses.push_back(std::move(process));
        }
    }
    ~Clients()
    {
        for (auto& process : mProcesses)
        {
            process->kill();
            process->waitForFinished(2000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> mProcesses;
};

void HotKeyToSwitcherBesideBareQtListView(benchmark::State& state)
{
    Clients clients(gDisplay);
    BenchActiveWindow::EngineBesidePeer desktop(gDisplay, SwitcherMacroFile(),
                                                QString::fromUtf8(QV_BARE_SWITCHER_WINDOW));
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    BenchActiveWindow::SizedWindowBesidePeer(
        state, desktop, [&] { desktop.Watcher().Tap(KEY_ESC); }, "Quavrel Application Switcher", "switcher",
        kWarmFrom);
}
BENCHMARK(HotKeyToSwitcherBesideBareQtListView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
