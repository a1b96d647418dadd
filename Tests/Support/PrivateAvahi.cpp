#include "PrivateAvahi.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

#include "OutsidePrograms.h"
#include "TestSupport.h"

namespace TestSupport
{

namespace
{
bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString Quoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}
} // namespace

PrivateAvahi::PrivateAvahi()
{
    if (geteuid() != 0)
    {
        mProblem = QStringLiteral("a private avahi-daemon needs root for its network namespace");
        return;
    }
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/avahi-XXXXXX"));
    if (!mkdtemp(folder.data()))
    {
        mProblem = QStringLiteral("no folder for the private avahi-daemon");
        return;
    }
    mFolder = QFile::decodeName(folder);
    const QString socket = mFolder + QStringLiteral("/system_bus_socket");
    mBusAddress = QStringLiteral("unix:path=") + socket;
    const bool written =
        WriteText(mFolder + QStringLiteral("/system.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>system</type><listen>" +
                      mBusAddress.toUtf8() +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                      "<allow own=\"*\"/><allow send_type=\"method_call\"/><allow send_type=\"signal\"/>"
                      "<allow send_type=\"method_return\"/><allow send_type=\"error\"/>"
                      "<allow receive_type=\"method_call\"/><allow receive_type=\"signal\"/>"
                      "<allow receive_type=\"method_return\"/><allow receive_type=\"error\"/></policy></busconfig>\n") &&
        WriteText(mFolder + QStringLiteral("/avahi.conf"),
                  "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                  "ratelimit-interval-usec=0\n[wide-area]\nenable-wide-area=no\n"
                  "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    if (!written)
    {
        mProblem = QStringLiteral("the private avahi-daemon's files could not be written");
        return;
    }
    // The daemon is the namespace's first process: when unshare goes, it and everything else in
    // the namespace go with it.
    const QString script =
        QStringLiteral("set -e\n"
                       "%1 link set lo up\n"
                       "%1 link set lo multicast on\n"
                       "%2 -t tmpfs tmpfs /run\n"
                       "mkdir -p /run/avahi-daemon\n"
                       "%3 --config-file=%4 --fork\n"
                       "export DBUS_SYSTEM_BUS_ADDRESS=%5\n"
                       "exec %6 --no-drop-root --no-chroot --no-rlimits -f %7\n")
            .arg(QString(OutsideProgram("ip")), QString(OutsideProgram("mount")), QString(OutsideProgram("dbus-daemon")),
                 Quoted(mFolder + QStringLiteral("/system.conf")), Quoted(mBusAddress),
                 QString(OutsideProgram("avahi-daemon")), Quoted(mFolder + QStringLiteral("/avahi.conf")));
    mNamespace.setProcessChannelMode(QProcess::MergedChannels);
    mNamespace.start(OutsideProgram("unshare"),
                     {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                      QStringLiteral("--kill-child"), QStringLiteral("--propagation"), QStringLiteral("private"),
                      QStringLiteral("--"), OutsideProgram("sh"), QStringLiteral("-c"), script});
    QByteArray output;
    const bool started = RunMainLoopUntil(
        [&] {
            output += mNamespace.readAll();
            return output.contains("Server startup complete") || mNamespace.state() == QProcess::NotRunning;
        },
        20);
    if (!started || !output.contains("Server startup complete"))
        mProblem = QStringLiteral("the private avahi-daemon did not start: ") + QString::fromLocal8Bit(output.right(400));
}

PrivateAvahi::~PrivateAvahi()
{
    if (mNamespace.state() != QProcess::NotRunning)
    {
        mNamespace.terminate();
        if (!mNamespace.waitForFinished(10000))
            mNamespace.kill();
        mNamespace.waitForFinished();
    }
    if (!mFolder.isEmpty())
        QDir(mFolder).removeRecursively();
}

QStringList PrivateAvahi::Enter(const QString& program, const QStringList& arguments) const
{
    return QStringList{QStringLiteral("-t"), QString::number(mNamespace.processId()), QStringLiteral("-n"),
                       QStringLiteral("-m"), QStringLiteral("--"), program} +
           arguments;
}

} // namespace TestSupport
