// The engine's status menu with 1,000 status-menu macros (in ten groups), opened as a panel opens
// it: AboutToShow on the menu (which rebuilds it) and then GetLayout of the whole menu, timed by
// the panel from the call to the layout's arrival. The panel is this program again in a process
// of its own (the tests' status-notifier watcher, which also walks menus when told); the item is
// the engine's own controller in this process, over a macro file loaded as the engine loads it,
// on a private X server. The peer is a bare Qt Widgets program (Peers/BareStatusMenu.cpp) in a
// process of its own whose tray icon's QMenu is refilled with the same 1,000 titles on
// aboutToShow, walked by the same panel the same way. The two alternate, one walk each per
// iteration; the first round is left out. Also timed: the rebuild alone, in this process. Run
// under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchStatusMenu
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians),
// rebuild_median_ms, and the items each layout held.
#include "BenchSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMenu>

#include "FakeStatusNotifierHost.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Peers/BarePipePeer.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "BenchGuiXServer.h"
#include "PrivateXServer.h"
#include "StatusItem/StatusItemController.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kMacros = 1000;
constexpr int kGroups = 10;

QByteArray ThousandMenuMacros()
{
    QVariantList groups;
    for (int g = 0; g < kGroups; ++g)
    {
        QVariantList macros;
        for (int n = g; n < kMacros; n += kGroups)
            macros.append(QVariantMap{
                {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(n, 4, 10, QLatin1Char('0'))},
                {QStringLiteral("UID"), QStringLiteral("BENCH-STATUS-MENU-%1").arg(n)},
                {QStringLiteral("Triggers"),
                 QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("StatusMenu")}}}},
                {QStringLiteral("Actions"), QVariantList()}});
        groups.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Group %1").arg(g)},
                                  {QStringLiteral("UID"), QStringLiteral("BENCH-STATUS-GROUP-%1").arg(g)},
                                  {QStringLiteral("Macros"), macros}});
    }
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
}

int CountItems(const TestSupport::FakeHostMenuItem& item)
{
    int count = 0;
    for (const TestSupport::FakeHostMenuItem& child : item.children)
        count += 1 + CountItems(child);
    return count;
}

// The panel's side: on "walk PID", opens the menu of the item of process PID and prints the
// nanoseconds from AboutToShow to the layout's arrival and the items it held, or "none".
int ServePanel(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestSupport::FakeStatusNotifierHost host;
    if (!host.IsServing())
        return 1;
    return BarePipePeer::ServeLines(app, [&](const QByteArray& line) {
        QByteArray answer = "none\n";
        if (line.startsWith("walk "))
        {
            const uint pid = line.mid(5).toUInt();
            for (const QString& item : host.RegisteredStatusNotifierItems())
            {
                if (QDBusConnection::sessionBus().interface()->servicePid(item).value() != pid)
                    continue;
                QElapsedTimer clock;
                clock.start();
                const std::optional<TestSupport::FakeHostMenuItem> menu = host.OpenMenu(0, item);
                const qint64 elapsed = clock.nsecsElapsed();
                if (menu)
                    answer = QByteArray::number(elapsed) + ' ' + QByteArray::number(CountItems(*menu)) + '\n';
                break;
            }
        }
        fputs(answer.constData(), stdout);
        fflush(stdout);
    });
}

// Asks the panel to walk the menu of `pid`'s item; the milliseconds and the item count.
std::optional<std::pair<double, int>> Walk(QProcess& panel, qint64 pid)
{
    panel.write("walk " + QByteArray::number(pid) + '\n');
    QByteArray answer;
    if (!TestSupport::RunMainLoopUntil([&] {
            answer += panel.readAllStandardOutput();
            return answer.endsWith('\n');
        }, 30))
        return std::nullopt;
    const QList<QByteArray> words = answer.trimmed().split(' ');
    if (words.size() != 2)
        return std::nullopt;
    return std::make_pair(words[0].toDouble() / 1e6, words[1].toInt());
}

std::optional<std::pair<double, int>> WalkOnceRegistered(QProcess& panel, qint64 pid)
{
    std::optional<std::pair<double, int>> walked;
    TestSupport::RunMainLoopUntil([&] { return (walked = Walk(panel, pid)).has_value(); }, 20);
    return walked;
}

void OpeningTheMenuOfAThousandMacrosBesideABareTrayMenu(benchmark::State& state)
{
    QProcess panel;
    panel.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--panel")});
    if (!panel.waitForReadyRead(10000) || !panel.readAllStandardOutput().contains("ready"))
    {
        state.SkipWithError("no status-notifier watcher of our own on the bus");
        return;
    }

    // Ours, made once the watcher is there (Qt looks for it when the first item is made).
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    TTriggerManagerDomain::CreateTriggerManagers();
    auto domain = std::make_unique<MMacroDomain>();
    const QByteArray file = ThousandMenuMacros();
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    auto controller = StatusItemController::Create();
    const std::optional<std::pair<double, int>> first = WalkOnceRegistered(panel, QCoreApplication::applicationPid());
    if (!first || first->second < kMacros)
    {
        state.SkipWithError("our status item did not register with its macros");
        return;
    }

    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_STATUS_MENU), {QString::number(kMacros)});
    QByteArray said;
    if (!TestSupport::RunMainLoopUntil([&] {
            said += peer.readAllStandardOutput();
            return said.contains("ready") || peer.state() == QProcess::NotRunning;
        }, 20) ||
        !said.contains("ready") || !WalkOnceRegistered(panel, peer.processId()))
    {
        state.SkipWithError("the bare tray menu did not register");
        return;
    }

    std::vector<double> oursMs;
    std::vector<double> peerMs;
    std::vector<double> rebuildMs;
    int ourItems = 0;
    int peerItems = 0;
    int round = 0;
    for (auto _ : state)
    {
        const std::optional<std::pair<double, int>> ours = Walk(panel, QCoreApplication::applicationPid());
        const std::optional<std::pair<double, int>> theirs = Walk(panel, peer.processId());
        if (!ours || !theirs)
        {
            state.SkipWithError("a walk of the menus failed");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        controller->menuNeedsUpdate(controller->mainMenu());
        const double rebuilt = double(clock.nsecsElapsed()) / 1e6;
        // The rebuild's change signals are on their way through the bus: a call of the bus's own
        // comes back once they are through, so that the next walk does not queue behind them.
        TestSupport::RunPendingEvents();
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        ourItems = ours->second;
        peerItems = theirs->second;
        if (++round > 1)
        {
            oursMs.push_back(ours->first);
            peerMs.push_back(theirs->first);
            rebuildMs.push_back(rebuilt);
        }
        state.SetIterationTime(ours->first / 1e3);
    }
    peer.closeWriteChannel();
    peer.waitForFinished(5000);
    panel.closeWriteChannel();
    panel.waitForFinished(5000);
    state.counters["ours_median_ms"] = Median(oursMs);
    state.counters["peer_median_ms"] = Median(peerMs);
    state.counters["ratio"] = Median(peerMs) > 0 ? Median(oursMs) / Median(peerMs) : 0;
    state.counters["rebuild_median_ms"] = Median(rebuildMs);
    state.counters["ours_items"] = ourItems;
    state.counters["peer_items"] = peerItems;
    controller.reset();
    domain.reset();
    TTriggerManagerDomain::Terminate();
    Platform::XDesktop::Install(nullptr);
}
BENCHMARK(OpeningTheMenuOfAThousandMacrosBesideABareTrayMenu)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(21);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--panel")
        return ServePanel(argc, argv);
    QVBenchmarkHome home;
    QString display;
    return QVWidgetBenchmarkMainOnPrivateXServer(argc, argv, display);
}
