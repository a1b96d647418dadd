#include "TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include "OutsidePrograms.h"
#include "Platform/SessionBus.h"

namespace TestSupport
{

namespace
{
std::map<std::string, ChildFunction>& Children()
{
    static std::map<std::string, ChildFunction> children;
    return children;
}

const QString kDrainPath = QStringLiteral("/com/tollmere/quavrel/test");
const QString kDrainInterface = QStringLiteral("com.tollmere.quavrel.test");
const QString kDrainMember = QStringLiteral("Drained");
} // namespace

// Receives this process's own drain markers on the main thread, where every other bus
// receiver of the tests lives, so a marker is handled after what arrived before it.
class DrainMarkers : public QObject
{
    Q_OBJECT

public:
    quint64 arrived = 0;

public slots:
    void OnMarker(qulonglong serial) { arrived = std::max(arrived, quint64(serial)); }
};

QString TestRoot()
{
    const char* root = std::getenv("QV_TEST_ROOT");
    return root ? QString::fromUtf8(root) : QString();
}

bool RunMainLoopUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate())
    {
        if (timer.elapsed() > qint64(timeoutSeconds * 1000))
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QThread::usleep(200);
    }
    return true;
}

void RunPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString Fixture(const QString& name)
{
    return QStringLiteral(QV_FIXTURES_DIR "/") + name;
}

QString EngineProgram()
{
    return QStringLiteral(QV_ENGINE_PROGRAM);
}

QString EditorProgram()
{
    return QStringLiteral(QV_EDITOR_PROGRAM);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

ScopedTestClock::ScopedTestClock() : mClock(std::make_shared<Platform::TestClock>())
{
    Platform::Clock::Install(mClock);
}

ScopedTestClock::~ScopedTestClock()
{
    Platform::Clock::Install(nullptr);
}

QString PrivateBusConfigArgument()
{
    return QStringLiteral("--config-file=" QV_TEST_BUS_CONFIG);
}

bool PrivateBus()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        // The daemon lives as long as the test process; it is stopped at exit by its pid.
        qint64 pid = 0;
        auto* process = new QProcess;
        process->setProgram(OutsideProgram("dbus-daemon"));
        process->setArguments({PrivateBusConfigArgument(), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        process->start();
        // Generous: on a loaded machine the daemon can take seconds to print its address.
        if (!process->waitForStarted(30000))
            return;
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        while (output.count('\n') < 2 && timer.elapsed() < 30000)
        {
            process->waitForReadyRead(100);
            output += process->readAllStandardOutput();
        }
        const QList<QByteArray> lines = output.split('\n');
        if (lines.size() < 2 || lines[0].isEmpty())
            return;
        pid = lines[1].trimmed().toLongLong();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed().constData(), 1);
        static qint64 daemonPid = pid;
        std::atexit([] {
            if (daemonPid > 0)
                ::kill(pid_t(daemonPid), SIGTERM);
        });
        started = true;
    });
    return started;
}

bool RequiresPrivateBus()
{
    const QString ci = qEnvironmentVariable("CI").toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

bool DrainBus()
{
    if (!PrivateBus())
        return false;
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return false;
    // Only markers from this connection count: a child process on the same bus may drain too.
    static DrainMarkers* markers = [&bus] {
        auto* receiver = new DrainMarkers;
        bus.connect(bus.baseService(), kDrainPath, kDrainInterface, kDrainMember, receiver, SLOT(OnMarker(qulonglong)));
        return receiver;
    }();
    static quint64 serial = 0;
    const quint64 mine = ++serial;
    // Work already queued may post to the bus itself; it runs before the marker is sent.
    RunPendingEvents();
    QDBusMessage marker = QDBusMessage::createSignal(kDrainPath, kDrainInterface, kDrainMember);
    marker << qulonglong(mine);
    if (!bus.send(marker))
        return false;
    return RunMainLoopUntil([&] { return markers->arrived >= mine; }, 10);
}

ServedOnPrivateBus::ServedOnPrivateBus(QObject* object, QString path, QString service)
    : mPath(std::move(path)), mService(std::move(service))
{
    if (!PrivateBus())
        return;
    QDBusConnection bus = Platform::SessionBus();
    mServed = bus.registerObject(mPath, object, QDBusConnection::ExportAllSlots) && bus.registerService(mService);
}

ServedOnPrivateBus::~ServedOnPrivateBus()
{
    QDBusConnection bus = Platform::SessionBus();
    bus.unregisterService(mService);
    bus.unregisterObject(mPath);
}

bool RegisterChild(const char* name, ChildFunction function)
{
    Children()[name] = std::move(function);
    return true;
}

std::unique_ptr<QProcess> StartChild(const QString& name, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments(QStringList{QStringLiteral("--qv-child"), name} + arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    return process;
}

bool MaybeRunChild(int argc, char** argv, int* exitCode)
{
    if (argc < 3 || std::string(argv[1]) != "--qv-child")
        return false;
    auto it = Children().find(argv[2]);
    if (it == Children().end())
    {
        *exitCode = 127;
        return true;
    }
    QStringList arguments;
    for (int i = 3; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    *exitCode = it->second(arguments);
    return true;
}

} // namespace TestSupport

#include "TestSupport.moc"
