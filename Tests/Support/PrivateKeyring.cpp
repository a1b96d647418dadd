#include "PrivateKeyring.h"

#include <csignal>
#include <cstdlib>
#include <mutex>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "OutsidePrograms.h"
#include "Platform/SessionBus.h"
#include "TestSupport.h"

namespace TestSupport
{

bool PrivateKeyring()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once,
                   []
                   {
                       if (!PrivateBus())
                           return;
                       // The daemon's control socket goes in a runtime folder of the test's own, so parallel
                       // test processes never meet.
                       const QString runtime = TestRoot() + QStringLiteral("/keyring-runtime");
                       QDir().mkpath(runtime);
                       QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
                       auto* daemon = new QProcess;
                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                       environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
                       daemon->setProcessEnvironment(environment);
                       daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                       daemon->start(OutsideProgram("gnome-keyring-daemon"),
                                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                      QStringLiteral("--components=secrets")});
                       if (!daemon->waitForStarted(5000))
                           return;
                       // The login keyring's password, read from standard input until it closes.
                       daemon->write("quavrel-test-login");
                       daemon->closeWriteChannel();
                       static qint64 pid = daemon->processId();
                       std::atexit([] { ::kill(pid_t(pid), SIGTERM); });
                       QDBusConnection bus = Platform::SessionBus();
                       started =
                           bus.isConnected() &&
                           RunMainLoopUntil(
                               [&]
                               {
                                   return daemon->state() == QProcess::Running &&
                                          bus.interface()
                                              ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                                              .value();
                               },
                               10);
                   });
    return started;
}

} // namespace TestSupport
