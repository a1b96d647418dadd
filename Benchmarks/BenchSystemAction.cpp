// The Sleep system action: DoAction until dbusmock's logind on a private system bus has seen the
// Suspend call, beside two peers against the same mock in the same run: `gdbus call --system`
// sending the same Suspend (a process per call, as a script would), and a bare QtDBus program (a
// process of its own) sending it in a loop. The mock signals each Suspend it takes
// (PrepareForSleep), which every side waits for, so all figures carry the same extra hop. Starts
// its own dbus-daemon and mock; needs python3-dbusmock.
#include "BenchSupport.h"

#include "BenchBusPeer.h"

#include <chrono>
#include <cstdio>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QObject>
#include <QProcessEnvironment>

#include "Actions/System/ASystemAction.h"
#include "Platform/SessionBus.h"

namespace
{
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

QString gAddress;
QProcess* gDaemon = nullptr;
QProcess* gMock = nullptr;

// Counts the mock's PrepareForSleep signals on `bus`.
class SleepCounter : public QObject
{
    Q_OBJECT

public:
    explicit SleepCounter(QDBusConnection bus)
    {
        bus.connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this, SLOT(Seen(bool)));
    }
    int count = 0;

public slots:
    void Seen(bool) { ++count; }
};

void WaitForCount(const SleepCounter& counter, int count)
{
    while (counter.count < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The bare peer: `count` Suspend calls, each until the mock's signal; prints the mean
// nanoseconds per call.
int RunBare(int count)
{
    QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("bare"));
    SleepCounter counter(bus);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, QStringLiteral("Suspend"));
        call << false;
        bus.asyncCall(call);
        WaitForCount(counter, i + 1);
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", elapsed / count);
    return 0;
}

// The private system bus and the mock, whose Suspend now signals before it answers.
bool StartMock()
{
    gDaemon = new QProcess;
    gDaemon->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!gDaemon->waitForStarted(5000) || !gDaemon->waitForReadyRead(5000))
        return false;
    gAddress = QString::fromUtf8(gDaemon->readLine().trimmed());
    if (gAddress.isEmpty())
        return false;
    Platform::RedirectSystemBus(gAddress);
    // Nothing goes out unless the process's system bus is this private one.
    const auto busId = [](const QDBusConnection& bus)
    {
        return bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")))
            .arguments()
            .value(0)
            .toString();
    };
    const QString own = busId(QDBusConnection::connectToBus(gAddress, QStringLiteral("bench-check")));
    if (own.isEmpty() || own != busId(Platform::SystemBus()))
        return false;
    gMock = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), gAddress);
    gMock->setProcessEnvironment(environment);
    gMock->setStandardOutputFile(QProcess::nullDevice());
    gMock->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                                     QStringLiteral("--template"), QStringLiteral("logind")});
    QDBusConnection bus = Platform::SystemBus();
    while (gMock->state() != QProcess::NotRunning && !bus.interface()->isServiceRegistered(kLogind).value())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (gMock->state() != QProcess::Running)
        return false;
    QDBusMessage add = QDBusMessage::createMethodCall(kLogind, kLogindPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                      QStringLiteral("AddMethod"));
    add << kManager << QStringLiteral("Suspend") << QStringLiteral("b") << QString()
        << QStringLiteral("self.EmitSignal('%1', 'PrepareForSleep', 'b', [True])").arg(kManager);
    return bus.call(add).type() == QDBusMessage::ReplyMessage;
}

void StopMock()
{
    for (QProcess* process : {gMock, gDaemon})
        if (process)
        {
            process->terminate();
            process->waitForFinished(5000);
        }
}
} // namespace

static void BM_SleepActionUntilTheMockHasIt(benchmark::State& state)
{
    SleepCounter counter(Platform::SystemBus());
    ASystemAction action;
    action.SetType(kSystemActionSleep);
    // The first call also makes the connection's match rules.
    action.DoAction();
    WaitForCount(counter, 1);
    for (auto _ : state)
    {
        const int next = counter.count + 1;
        action.DoAction();
        WaitForCount(counter, next);
    }
    // The replies of the last calls, so that none is left for the next benchmark.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SleepActionUntilTheMockHasIt)->UseRealTime()->Unit(benchmark::kMicrosecond);

static void BM_BareQtDBusSuspendUntilTheMockHasIt(benchmark::State& state)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), gAddress);
    BenchBusPeer::TimeBareRounds(state, {QStringLiteral("--bare"), QStringLiteral("1000")}, environment);
}
BENCHMARK(BM_BareQtDBusSuspendUntilTheMockHasIt)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

static void BM_GdbusSuspendCall(benchmark::State& state)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), gAddress);
    const QStringList arguments{QStringLiteral("call"), QStringLiteral("--system"), QStringLiteral("--dest"), kLogind,
                                QStringLiteral("--object-path"), kLogindPath, QStringLiteral("--method"),
                                kManager + QStringLiteral(".Suspend"), QStringLiteral("false")};
    SleepCounter counter(Platform::SystemBus());
    for (auto _ : state)
    {
        const int next = counter.count + 1;
        QProcess gdbus;
        gdbus.setProcessEnvironment(environment);
        gdbus.start(QStringLiteral("gdbus"), arguments);
        gdbus.waitForFinished(10000);
        if (gdbus.exitCode() != 0)
        {
            state.SkipWithError("gdbus failed");
            return;
        }
        // gdbus returns with the reply, which the mock sends after its signal.
        WaitForCount(counter, next);
    }
}
BENCHMARK(BM_GdbusSuspendCall)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--bare") == 0)
    {
        QCoreApplication app(argc, argv);
        return RunBare(atoi(argv[2]));
    }
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    if (!StartMock())
    {
        std::fprintf(stderr, "the private system bus or dbusmock's logind did not start\n");
        StopMock();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopMock();
    return 0;
}

#include "BenchSystemAction.moc"
