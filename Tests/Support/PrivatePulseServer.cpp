#include "PrivatePulseServer.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "OutsidePrograms.h"
#include "TestSupport.h"

namespace TestSupport
{
PrivatePulseServer::PrivatePulseServer(const QStringList& nullSinks)
{
    const QString program = QStandardPaths::findExecutable(OutsideProgram("pulseaudio"));
    if (program.isEmpty())
    {
        mError = QStringLiteral("pulseaudio is not installed");
        return;
    }
    static int sCount = 0;
    mFolder = QDir::tempPath() + QStringLiteral("/pulse-%1").arg(++sCount);
    QDir().mkpath(mFolder + QStringLiteral("/runtime"));
    QFile::setPermissions(mFolder + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    mSocket = mFolder + QStringLiteral("/native");
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--log-target=stderr")};
    for (const QString& sink : nullSinks)
        // Described by its own name, as a real device's description names it to the user.
        arguments << QStringLiteral("-L")
                  << QStringLiteral("module-null-sink sink_name=%1 sink_properties=device.description=%1").arg(sink);
    // Modules load in order: the socket, which tells the test the server is ready, comes last,
    // once every sink exists.
    arguments << QStringLiteral("-L")
              << QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(mSocket);
    // Its own runtime and state folders, so no user's server or cookie is involved.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), mFolder + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), mFolder + QStringLiteral("/state"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), mFolder + QStringLiteral("/runtime"));
    // A server on the session bus takes a well-known name there and quits when another test's
    // server holds it; ours needs no bus, so it is given one that is not there.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + mFolder + QStringLiteral("/no-session-bus"));
    mProcess.setProcessEnvironment(environment);
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mProcess.start(program, arguments);
    if (!mProcess.waitForStarted(10000))
    {
        mError = QStringLiteral("pulseaudio did not start");
        return;
    }
    // The socket's file appears when it is bound, a moment before it listens: ready is when a
    // connection is taken.
    const auto listening = [this]
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(mSocket);
        std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
        const bool taken = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return taken;
    };
    mRunning = RunMainLoopUntil([&] { return listening() || mProcess.state() == QProcess::NotRunning; }, 20) &&
               listening();
    if (!mRunning)
        mError = QStringLiteral("pulseaudio did not open its socket");
}

PrivatePulseServer::~PrivatePulseServer()
{
    if (mProcess.state() != QProcess::NotRunning)
    {
        mProcess.terminate();
        if (!mProcess.waitForFinished(5000))
            mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    if (!mFolder.isEmpty())
        QDir(mFolder).removeRecursively();
}
} // namespace TestSupport
