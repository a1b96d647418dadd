// Music control over MPRIS: Music Control's Pause, from DoAction until the player (a bare QtDBus
// object in a process of its own) has logged the call and the action has its reply, against a
// bare QtDBus program (also a process of its own) sending the same Pause to the same player and
// waiting for the same two signs. Both sides also run in alternating rounds (the paired figure),
// since separate runs on a shared machine meet different loads. Starts its own dbus-daemon.
//
// The player logs a call by sending a signal "Seen" on /bench before its reply, which both sides
// wait for, so both figures carry the same extra hop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QObject>
#include <QProcess>

#include "Actions/Media/AiTunesControl.h"
#include "BenchBusPeer.h"
#include "BenchSupport.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.bench");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The player: logs each Pause with a signal, then answers it.
class BenchPlayer : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == kPlayer && message.member() == QLatin1String("Pause"))
        {
            QDBusMessage seen = QDBusMessage::createSignal(
                QStringLiteral("/bench"), QStringLiteral("com.tollmere.bench"), QStringLiteral("Seen"));
            seen << ++mNext;
            connection.send(seen);
            connection.send(message.createReply());
        }
        else
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

private:
    uint mNext = 0;
};

int RunPlayer()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    BenchPlayer player;
    if (!bus.registerVirtualObject(kPath, &player) || !bus.registerService(kService))
        return 1;
    return QCoreApplication::exec();
}

// Counts the player's "Seen" signals.
class SeenCounter : public QObject
{
    Q_OBJECT

public:
    SeenCounter()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.connect(QString(), QStringLiteral("/bench"), QStringLiteral("com.tollmere.bench"),
                    QStringLiteral("Seen"), this, SLOT(Seen(uint)));
        // The match rule goes to the bus unanswered: a call answered after it means the bus has it.
        (void)bus.interface()->isServiceRegistered(kService);
    }
    uint count = 0;

public slots:
    void Seen(uint) { ++count; }
};

void WaitForSeen(const SeenCounter& counter, uint count)
{
    while (counter.count < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The bare peer: the same Pause, sent `count` times, each until the player has logged it and
// answered; prints the mean nanoseconds per command.
int RunBare(int count)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    SeenCounter counter;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
    {
        QDBusPendingCallWatcher watcher(bus.asyncCall(
            QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("Pause")), 2000));
        bool answered = false;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
        WaitForSeen(counter, uint(i + 1));
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", elapsed / count);
    return 0;
}

QProcess* gDaemon = nullptr;

AiTunesControl& BenchAction()
{
    static AiTunesControl* const action = []
    {
        auto* made = new AiTunesControl();
        made->SetCommand(kiTunesPause);
        return made;
    }();
    return *action;
}

void RunOurs(const SeenCounter& counter)
{
    AiTunesControl& action = BenchAction();
    const uint next = counter.count + 1;
    action.DoAction();
    WaitForSeen(counter, next);
    while (!action.IsActionCompleted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double BareRound(int count)
{
    return BenchBusPeer::BareRound({QStringLiteral("--bare"), QString::number(count)});
}

// A player for the life of the object, owning its name before it returns.
class PlayerProcess : public BenchBusPeer::ServiceProcess
{
public:
    PlayerProcess() : ServiceProcess(kService, {QStringLiteral("--player")}) {}
};
} // namespace

static void BM_MusicControlPauseUntilLogged(benchmark::State& state)
{
    PlayerProcess player;
    if (!player.Running())
    {
        state.SkipWithError("the player did not start");
        return;
    }
    SeenCounter counter;
    RunOurs(counter);
    for (auto _ : state)
        RunOurs(counter);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MusicControlPauseUntilLogged)->UseRealTime()->Unit(benchmark::kMicrosecond);

static void BM_BareQtDBusPauseUntilLogged(benchmark::State& state)
{
    PlayerProcess player;
    BenchBusPeer::TimeBareRounds(state, {QStringLiteral("--bare"), QStringLiteral("1000")});
}
BENCHMARK(BM_BareQtDBusPauseUntilLogged)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// Ours and the peer in alternating rounds of the same size; the figures are the medians.
static void BM_PairedRoundsOursThenBare(benchmark::State& state)
{
    PlayerProcess player;
    SeenCounter counter;
    RunOurs(counter);
    constexpr int kRound = 500;
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRound; ++i)
            RunOurs(counter);
        ours.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
            kRound);
        bare.push_back(BareRound(kRound) / 1000);
    }
    BenchBusPeer::SetPairedCounters(state, ours, bare);
}
BENCHMARK(BM_PairedRoundsOursThenBare)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Tool);
    if (argc > 1 && std::strcmp(argv[1], "--player") == 0)
    {
        QCoreApplication app(argc, argv);
        return RunPlayer();
    }
    if (argc > 2 && std::strcmp(argv[1], "--bare") == 0)
    {
        QCoreApplication app(argc, argv);
        return RunBare(std::atoi(argv[2]));
    }
    QVBenchmarkHome home;
    gDaemon = QVStartBenchmarkBus();
    if (!gDaemon)
    {
        std::fprintf(stderr, "BenchMediaPlayer: no dbus-daemon\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDaemon->terminate();
    gDaemon->waitForFinished(5000);
    return 0;
}

#include "BenchMediaPlayer.moc"
