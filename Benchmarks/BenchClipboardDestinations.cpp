// Finding one clipboard service that another computer publishes: from the moment browsing
// starts to the moment a bus observer sees QV_NetServiceResolvedName for it (which the table
// posts 1 s after the resolve, for the sender), beside avahi-browse -r -t -p started at the same
// moment for the same service. Both run against a private avahi-daemon in a network namespace of
// its own (PrivateAvahi, as the tests use it; needs root), with a session bus of their own:
//   Benchmarks/BenchClipboardDestinations
// The program starts the daemon, then runs itself inside its namespace under dbus-run-session.
#include "BenchSupport.h"

#include <iostream>

#include <QElapsedTimer>
#include <QProcess>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "OutsidePrograms.h"
#include "PrivateAvahi.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kType = QStringLiteral("_qvclipboards._tcp");

// Another computer's service: avahi-publish until the object goes.
class Published
{
public:
    explicit Published(const QString& name)
    {
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
        mProcess.start(TestSupport::OutsideProgram("avahi-publish"), {QStringLiteral("-s"), name, kType, QStringLiteral("4490")});
        QByteArray said;
        mEstablished = TestSupport::RunMainLoopUntil([&] {
            said += mProcess.readAll();
            return said.contains("Established") || mProcess.state() == QProcess::NotRunning;
        }, 20) && said.contains("Established");
    }
    ~Published()
    {
        mProcess.terminate();
        mProcess.waitForFinished(5000);
    }
    bool Established() const { return mEstablished; }

private:
    QProcess mProcess;
    bool mEstablished = false;
};

void BM_ResolvedNameSeenByABusObserver(benchmark::State& state)
{
    // Every name announced: the daemon may still hold an earlier round's service, announced too.
    QStringList seen;
    const int observer = 0;
    XNotificationCenter::AddCocoaObserver(
        &observer,
        [&](const XNotification& n) {
            seen << PlistString(n.userInfo.value_or(QVariantMap()).value(QStringLiteral("ResolvedName"))).value_or(QString());
        },
        QStringLiteral("QV_NetServiceResolvedName"));
    int round = 0;
    for (auto _ : state)
    {
        const QString name = QStringLiteral("Bench ours %1").arg(++round);
        Published published(name);
        if (!published.Established())
        {
            state.SkipWithError("avahi-publish did not establish its service");
            break;
        }
        seen.clear();
        QElapsedTimer timer;
        timer.start();
        ClipboardDestinations::Start();
        const bool found = TestSupport::RunMainLoopUntil([&] { return seen.contains(name); }, 30);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ClipboardDestinations::Stop();
        if (!found)
        {
            state.SkipWithError("the resolved name was never announced");
            break;
        }
    }
    XNotificationCenter::RemoveEveryCocoaObserver(&observer);
}
BENCHMARK(BM_ResolvedNameSeenByABusObserver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AvahiBrowsePeer(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state)
    {
        const QString name = QStringLiteral("Bench peer %1").arg(++round);
        Published published(name);
        if (!published.Established())
        {
            state.SkipWithError("avahi-publish did not establish its service");
            break;
        }
        QProcess browse;
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        browse.start(TestSupport::OutsideProgram("avahi-browse"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("-p"), kType});
        // avahi-browse escapes the blank of the name in its parsable output.
        const QByteArray wanted = ";" + QByteArray(name.toUtf8()).replace(" ", "\\032") + ";";
        const bool found = TestSupport::RunMainLoopUntil([&] {
            output += browse.readAllStandardOutput();
            for (const QByteArray& line : output.split('\n'))
                if (line.startsWith("=") && line.contains(wanted))
                    return true;
            return browse.state() == QProcess::NotRunning;
        }, 30);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        browse.kill();
        browse.waitForFinished();
        if (!found || !output.contains(wanted))
        {
            state.SkipWithError("avahi-browse did not resolve the service");
            break;
        }
    }
}
BENCHMARK(BM_AvahiBrowsePeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--inside")
    {
        QVBenchmarkHome home;
        Platform::RecordMainThread();
        QCoreApplication app(argc, argv);
        // The flag is this program's own, not the benchmark library's.
        std::vector<char*> arguments(argv, argv + argc);
        arguments.erase(arguments.begin() + 1);
        int count = int(arguments.size());
        return QVRunBenchmarks(count, arguments.data());
    }
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    TestSupport::PrivateAvahi avahi;
    if (!avahi)
    {
        std::cerr << "No private avahi-daemon: " << avahi.Problem().toStdString() << std::endl;
        return 1;
    }
    QStringList arguments{QStringLiteral("--"), QCoreApplication::applicationFilePath(), QStringLiteral("--inside")};
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), avahi.SystemBusAddress());
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(TestSupport::OutsideProgram("nsenter"), avahi.Enter(TestSupport::OutsideProgram("dbus-run-session"), arguments));
    inside.waitForFinished(-1);
    return inside.exitCode();
}
