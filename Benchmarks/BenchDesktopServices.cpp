// Get Location and Mail Send Message against bare peers, each a process of its own:
// - Get Location from DoAction until its variable is written (a macro of its own in a running
//   executor), with GeoClue2 played by our
//   dbusmock template on a private system bus that sends one 50 m fix as each client starts,
//   beside a bare QtDBus program (this program run with --bare-location) doing GetClient and
//   Start (and, in the second figure, setting the client's two properties as ours does) and
//   reading the first Location's properties from the same mock;
// - Mail Send Message from DoAction until the mail handler (a desktop entry of the benchmark's
//   own, whose program writes a file) has started, beside running xdg-email by hand with the same
//   arguments (as a user runs it, and under bash as ours runs it).
// Both pairs run in alternating rounds (the paired figures), since separate runs on a shared
// machine meet different loads; each figure is the median of its rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include "Actions/Framework/HActionList.h"
#include "Actions/Mail/AMailSendMessage.h"
#include "BenchRunningExecutor.h"
#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/MailComposer.h"
#include "Platform/Platform.h"
#include "Platform/SessionBus.h"
#include "QVBuiltPaths.h"

namespace
{
const QString kGeoClue = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kClientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString kVariable = QStringLiteral("Bench Where");

double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// ---- the bare location peer

class FirstLocation : public QObject
{
    Q_OBJECT

public:
    QString path;

public slots:
    void Updated(const QDBusMessage& message)
    {
        path = qvariant_cast<QDBusObjectPath>(message.arguments().value(1)).path();
    }
};

// `count` requests, each GetClient, Start, the first LocationUpdated and its Location's
// properties, then Stop; with `properties`, DesktopId and RequestedAccuracyLevel are set before
// Start as ours sets them (sent without waiting, as ours does). Prints the mean microseconds per
// request.
int RunBareLocation(int count, bool properties)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
    {
        const QDBusMessage made = bus.call(
            QDBusMessage::createMethodCall(kGeoClue, kManagerPath, QStringLiteral("org.freedesktop.GeoClue2.Manager"),
                                           QStringLiteral("GetClient")));
        const QString client = qvariant_cast<QDBusObjectPath>(made.arguments().value(0)).path();
        FirstLocation first;
        bus.connect(kGeoClue, client, kClientInterface, QStringLiteral("LocationUpdated"), &first,
                    SLOT(Updated(QDBusMessage)));
        if (properties)
        {
            QDBusMessage id = QDBusMessage::createMethodCall(kGeoClue, client, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                             QStringLiteral("Set"));
            id << kClientInterface << QStringLiteral("DesktopId") << QVariant::fromValue(QDBusVariant(QStringLiteral("bench")));
            bus.asyncCall(id);
            QDBusMessage level = QDBusMessage::createMethodCall(kGeoClue, client, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                QStringLiteral("Set"));
            level << kClientInterface << QStringLiteral("RequestedAccuracyLevel") << QVariant::fromValue(QDBusVariant(6u));
            bus.asyncCall(level);
        }
        bus.asyncCall(QDBusMessage::createMethodCall(kGeoClue, client, kClientInterface, QStringLiteral("Start")));
        while (first.path.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QDBusMessage read = QDBusMessage::createMethodCall(kGeoClue, first.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("GetAll"));
        read << QStringLiteral("org.freedesktop.GeoClue2.Location");
        const QVariantMap properties = qdbus_cast<QVariantMap>(bus.call(read).arguments().value(0));
        if (!properties.contains(QStringLiteral("Latitude")))
            return 1;
        bus.disconnect(kGeoClue, client, kClientInterface, QStringLiteral("LocationUpdated"), &first,
                       SLOT(Updated(QDBusMessage)));
        bus.send(QDBusMessage::createMethodCall(kGeoClue, client, kClientInterface, QStringLiteral("Stop")));
    }
    std::printf("%.1f\n", MicrosecondsSince(start) / count);
    return 0;
}

// ---- the private system bus and the mock

QProcess* gSystemBus = nullptr;
QProcess* gMock = nullptr;

bool StartGeoClue()
{
    gSystemBus = new QProcess;
    gSystemBus->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!gSystemBus->waitForStarted(5000) || !gSystemBus->waitForReadyRead(5000))
        return false;
    const QByteArray address = gSystemBus->readLine().trimmed();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.constData(), 1);
    Platform::RedirectSystemBus(QString::fromUtf8(address));
    gMock = new QProcess;
    gMock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gMock->setStandardOutputFile(QProcess::nullDevice());
    gMock->start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
                  QString::fromUtf8(QV_SOURCE_PREFIX) + QStringLiteral("Tests/Fixtures/dbusmock/geoclue2.py"), QStringLiteral("--parameters"),
                  QStringLiteral(R"({"StartFix": [51.5, -0.12, 50.0]})")});
    QDBusConnection bus = Platform::SystemBus();
    for (int i = 0; i < 2000 && gMock->state() != QProcess::NotRunning; ++i)
    {
        if (bus.interface()->isServiceRegistered(kGeoClue).value())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

void StopGeoClue()
{
    for (QProcess* process : {gMock, gSystemBus})
        if (process)
        {
            process->terminate();
            process->waitForFinished(5000);
        }
}

// A macro of the one action, run inside an executor that is already ticking, so the figure
// leaves out the executor's first tick.
const HActionList& LocationList()
{
    static const HActionList* const list = new HActionList(QVariantList{
        QVariantMap{{"MacroActionType", "GetLocation"}, {"DisplayKind", "Variable"}, {"Variable", kVariable}}});
    return *list;
}

void RunOurLocation()
{
    QVBenchRunningExecutor::Run(LocationList());
}

double BareLocationRound(int count, bool properties)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(),
               {properties ? QStringLiteral("--bare-location-set") : QStringLiteral("--bare-location"), QString::number(count)});
    while (peer.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bool ok = false;
    const double microseconds = peer.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok && peer.exitCode() == 0 ? microseconds : -1;
}

// ---- the mail handler

QString HandlerMark()
{
    return QDir::homePath() + QStringLiteral("/handler-started");
}

void InstallMailHandler()
{
    const QString program = QDir::homePath() + QStringLiteral("/mail-handler.sh");
    QFile script(program);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$HOME/handler-started.part\"\n"
                 "mv \"$HOME/handler-started.part\" \"$HOME/handler-started\"\n");
    script.close();
    ::chmod(QFile::encodeName(program).constData(), 0755);
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(data);
    QFile entry(data + QStringLiteral("/bench-mail.desktop"));
    entry.open(QIODevice::WriteOnly);
    entry.write(("[Desktop Entry]\nType=Application\nName=Bench Mail\nExec=" + program +
                 " %u\nMimeType=x-scheme-handler/mailto;\n")
                    .toUtf8());
    entry.close();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QDir().mkpath(config);
    QFile defaults(config + QStringLiteral("/mimeapps.list"));
    defaults.open(QIODevice::WriteOnly);
    defaults.write("[Default Applications]\nx-scheme-handler/mailto=bench-mail.desktop\n");
    defaults.close();
}

// The handler's mark is polled: nothing announces a file's arrival sooner than its own existence.
void WaitForHandler()
{
    while (!QFile::exists(HandlerMark()))
    {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    QFile::remove(HandlerMark());
}

AMailSendMessage& MailAction()
{
    static AMailSendMessage* const action = [] {
        auto* made = new AMailSendMessage();
        made->SetTo(QStringLiteral("\"Ann Lee\" <ann@x.org>, bob@y.org"));
        made->SetSubject(QStringLiteral("Minutes"));
        made->SetContent(QStringLiteral("Dear all,\r\nsee you."));
        return made;
    }();
    return *action;
}

// With `underBash`, the script is run by bash as ours runs it (dash, Debian's /bin/sh, mangles
// backslashes in the texts).
void RunXdgEmailByHand(const QStringList& arguments, bool underBash)
{
    QProcess xdgEmail;
    xdgEmail.setStandardInputFile(QProcess::nullDevice());
    xdgEmail.setStandardOutputFile(QProcess::nullDevice());
    xdgEmail.setStandardErrorFile(QProcess::nullDevice());
    static const QString script = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (underBash)
        xdgEmail.start(QStringLiteral("bash"), QStringList{script} + arguments);
    else
        xdgEmail.start(script, arguments);
    WaitForHandler();
    xdgEmail.waitForFinished(-1);
}
} // namespace

// state.range(0): 1 when the peer sets the client's two properties as ours does (a real GeoClue
// refuses to start a client without a DesktopId), 0 for GetClient and Start alone.
static void BM_GetLocationPairedRounds(benchmark::State& state)
{
    const bool properties = state.range(0) != 0;
    constexpr int kRound = 20;
    const QVBenchRunningExecutor running;
    // The first request also makes the action's bus connection and its match rules.
    RunOurLocation();
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRound; ++i)
            RunOurLocation();
        ours.push_back(MicrosecondsSince(start) / kRound);
        const double peer = BareLocationRound(kRound, properties);
        if (peer < 0)
        {
            state.SkipWithError("the bare peer failed");
            return;
        }
        bare.push_back(peer);
    }
    const auto written = QVVariables::GetWithPassword(VariableInstanceInformation(), kVariable, QVVariables::AllowNil::No);
    if (!written || *written != QStringLiteral("51.500000,-0.120000"))
    {
        std::fprintf(stderr, "BenchDesktopServices: the variable holds “%s”\n", qPrintable(written.value_or(QString())));
        state.SkipWithError("the variable was not written");
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / bare[i]);
    state.counters["ours_us"] = Median(ours);
    state.counters["bare_us"] = Median(bare);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_GetLocationPairedRounds)->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// state.range(0): 1 when xdg-email is run by hand under bash, as ours runs it; 0 as a user runs it.
static void BM_MailComposerPairedRounds(benchmark::State& state)
{
    const bool underBash = state.range(0) != 0;
    AMailSendMessage& action = MailAction();
    const QStringList arguments = Platform::MailComposerArguments(action.Draft());
    QFile::remove(HandlerMark());
    // Each side once before timing: the shell, xdg-utils and the MIME cache are read from disk.
    action.DoAction();
    WaitForHandler();
    RunXdgEmailByHand(arguments, underBash);
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        action.DoAction();
        WaitForHandler();
        ours.push_back(MicrosecondsSince(start));
        start = std::chrono::steady_clock::now();
        RunXdgEmailByHand(arguments, underBash);
        bare.push_back(MicrosecondsSince(start));
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / bare[i]);
    state.counters["ours_us"] = Median(ours);
    state.counters["bare_us"] = Median(bare);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_MailComposerPairedRounds)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Tool);
    if (argc > 2 && (std::strcmp(argv[1], "--bare-location") == 0 || std::strcmp(argv[1], "--bare-location-set") == 0))
    {
        QCoreApplication app(argc, argv);
        return RunBareLocation(std::atoi(argv[2]), std::strcmp(argv[1], "--bare-location-set") == 0);
    }
    QVBenchmarkHome home;
    // xdg-email hands a URL to its scheme handler only where there is a display; the handler
    // here needs none.
    ::setenv("DISPLAY", ":0", 1);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    if (!StartGeoClue())
    {
        std::fprintf(stderr, "BenchDesktopServices: the location mock did not start\n");
        StopGeoClue();
        return 1;
    }
    InstallMailHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopGeoClue();
    QVVariables::Finish();
    return 0;
}

#include "BenchDesktopServices.moc"
