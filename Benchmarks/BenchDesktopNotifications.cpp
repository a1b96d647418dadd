// Desktop notifications: Display Notification's DoAction until a notification server of this
// program's own (a bare QtDBus object in a process of its own) has seen the Notify call, against
// a bare QtDBus program (also a process of its own) sending the same Notify to the same server and
// waiting for the same sign. And DoAction alone while a server owns the name but never answers:
// it must never wait for the server. Both sides also run in alternating rounds (the paired
// figure), since separate runs on a shared machine meet different loads. Starts its own
// dbus-daemon.
//
// The server tells that it has seen a call with a signal "Seen" on /bench, which both sides wait
// for, so both figures carry the same extra hop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include "Actions/Notifications/ANotification.h"
#include "BenchBusPeer.h"
#include "BenchSupport.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/DesktopNotifications.h"
#include "Platform/Platform.h"

namespace
{
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kTitle = QStringLiteral("Benchmark");
const QString kText = QStringLiteral("A notification body");

// The server: answers GetCapabilities and Notify and signals each Notify it saw; or, `silent`,
// takes every call and answers none.
class BenchServer : public QDBusVirtualObject
{
public:
    explicit BenchServer(bool silent) : mSilent(silent) {}
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (mSilent)
            return true;
        if (message.member() == QLatin1String("GetCapabilities"))
            connection.send(message.createReply(QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}));
        else if (message.member() == QLatin1String("Notify"))
        {
            // Seen as it arrives: the sign goes out before the answer.
            ++mNext;
            QDBusMessage seen =
                QDBusMessage::createSignal(QStringLiteral("/bench"), QStringLiteral("com.tollmere.bench"), QStringLiteral("Seen"));
            seen << mNext;
            connection.send(seen);
            connection.send(message.createReply(mNext));
        }
        else
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

private:
    bool mSilent;
    uint mNext = 0;
};

int RunServer(bool silent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    BenchServer server(silent);
    if (!bus.registerVirtualObject(kPath, &server) || !bus.registerService(kService))
        return 1;
    return QCoreApplication::exec();
}

// Counts the server's "Seen" signals.
class SeenCounter : public QObject
{
    Q_OBJECT

public:
    SeenCounter()
    {
        QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/bench"), QStringLiteral("com.tollmere.bench"),
                                              QStringLiteral("Seen"), this, SLOT(Seen(uint)));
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

// The bare peer: the same Notify, sent `count` times, each until the server has seen it; prints
// the mean nanoseconds per notification.
int RunBare(int count, const QString& icon)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    SeenCounter counter;
    // As any client does once per server.
    bus.call(QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities")));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        call << QStringLiteral("Quavrel") << uint(0) << icon << kTitle << kText << QStringList() << QVariantMap()
             << int(-1);
        bus.asyncCall(call);
        WaitForSeen(counter, uint(i + 1));
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", elapsed / count);
    return 0;
}

QProcess* gDaemon = nullptr;

bool StartBus()
{
    gDaemon = QVStartBenchmarkBus();
    return gDaemon != nullptr;
}

// A server process for the life of the object, owning the name before it returns.
class ServerProcess : public BenchBusPeer::ServiceProcess
{
public:
    explicit ServerProcess(bool silent)
        : ServiceProcess(kService, {silent ? QStringLiteral("--silent-server") : QStringLiteral("--server")})
    {
        // The client learns of the new owner before the first notification.
        Platform::DesktopNotifications::ResetForTesting();
    }
};

QStringList BareArguments(int count)
{
    return {QStringLiteral("--bare"), QString::number(count), Platform::DesktopNotifications::ProductIcon()};
}

ANotification& BenchAction()
{
    static ANotification* const action = [] {
        auto* made = new ANotification();
        made->SetTitle(kTitle);
        made->SetSubtitle(QString());
        made->SetText(kText);
        return made;
    }();
    return *action;
}
} // namespace

static void BM_DisplayNotificationUntilSeen(benchmark::State& state)
{
    ServerProcess server(false);
    if (!server.Running())
    {
        state.SkipWithError("the server did not start");
        return;
    }
    SeenCounter counter;
    ANotification& action = BenchAction();
    // The capabilities are asked once per server, before the timed notifications.
    action.DoAction();
    WaitForSeen(counter, 1);
    for (auto _ : state)
    {
        const uint next = counter.count + 1;
        action.DoAction();
        WaitForSeen(counter, next);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayNotificationUntilSeen)->UseRealTime()->Unit(benchmark::kMicrosecond);

static void BM_BareQtDBusNotifyUntilSeen(benchmark::State& state)
{
    ServerProcess server(false);
    BenchBusPeer::TimeBareRounds(state, BareArguments(1000));
}
BENCHMARK(BM_BareQtDBusNotifyUntilSeen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// Ours and the peer in alternating rounds of the same size, so both meet the same load on a shared
// machine; the figures are the medians of the rounds.
static void BM_PairedRoundsOursThenBare(benchmark::State& state)
{
    ServerProcess server(false);
    SeenCounter counter;
    ANotification& action = BenchAction();
    action.DoAction();
    WaitForSeen(counter, counter.count + 1);
    constexpr int kRound = 500;
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRound; ++i)
        {
            const uint next = counter.count + 1;
            action.DoAction();
            WaitForSeen(counter, next);
        }
        ours.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                       kRound);
        bare.push_back(BenchBusPeer::BareRound(BareArguments(kRound)) / 1000);
    }
    BenchBusPeer::SetPairedCounters(state, ours, bare);
}
BENCHMARK(BM_PairedRoundsOursThenBare)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DisplayNotificationServerNeverAnswers(benchmark::State& state)
{
    ServerProcess server(true);
    ANotification& action = BenchAction();
    double longest = 0;
    double first = -1;
    long waits = 0;
    for (auto _ : state)
    {
        rusage before{};
        ::getrusage(RUSAGE_THREAD, &before);
        const auto start = std::chrono::steady_clock::now();
        action.DoAction();
        rusage after{};
        ::getrusage(RUSAGE_THREAD, &after);
        // A wait for anything (the bus, a lock, the disk) gives the processor up of its own accord;
        // being pre-empted on a busy machine does not.
        waits += after.ru_nvcsw - before.ru_nvcsw;
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (first < 0)
            first = took;
        else
            longest = std::max(longest, took);
        // What the main loop has to do meanwhile (the queued call, the log) happens between runs.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The first asks for the capabilities and starts watching the name's owner.
    state.counters["first_ms"] = first;
    state.counters["longest_later_ms"] = longest;
    state.counters["waits"] = double(waits);
}
BENCHMARK(BM_DisplayNotificationServerNeverAnswers)->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Tool);
    const bool server = argc > 1 && std::strcmp(argv[1], "--server") == 0;
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent-server") == 0;
    const bool bare = argc > 3 && std::strcmp(argv[1], "--bare") == 0;
    if (server || silent)
    {
        QCoreApplication app(argc, argv);
        return RunServer(silent);
    }
    if (bare)
    {
        QCoreApplication app(argc, argv);
        return RunBare(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QVBenchmarkHome home;
    if (!StartBus())
    {
        std::fprintf(stderr, "BenchDesktopNotifications: no dbus-daemon\n");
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

#include "BenchDesktopNotifications.moc"
