#include "PrivateSystemBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>

#include "OutsidePrograms.h"
#include "Platform/SessionBus.h"
#include "TestSupport.h"

namespace TestSupport
{

namespace
{
// dbusmock is a Debian package for the system's Python; a Python earlier on PATH may lack it.
const QString kPython = OutsideProgram("/usr/bin/python3");
} // namespace

PrivateSystemBus::PrivateSystemBus() : mDaemon(std::make_unique<QProcess>())
{
    mDaemon->setProgram(OutsideProgram("dbus-daemon"));
    mDaemon->setArguments(
        {PrivateBusConfigArgument(), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    mDaemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mDaemon->start();
    if (!mDaemon->waitForStarted(5000))
    {
        mProblem = QStringLiteral("dbus-daemon did not start");
        return;
    }
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains('\n') && timer.elapsed() < 5000 && mDaemon->state() == QProcess::Running)
    {
        mDaemon->waitForReadyRead(100);
        output += mDaemon->readAllStandardOutput();
    }
    const QString address = QString::fromUtf8(output.left(output.indexOf('\n')).trimmed());
    if (address.isEmpty())
    {
        mProblem = QStringLiteral("dbus-daemon gave no address");
        return;
    }
    mAddress = address;
    Platform::RedirectSystemBus(mAddress);
}

PrivateSystemBus::~PrivateSystemBus()
{
    for (auto& mock : mMocks)
    {
        mock->terminate();
        if (!mock->waitForFinished(5000))
            mock->kill();
    }
    mMocks.clear();
    if (!mAddress.isEmpty())
        Platform::RedirectSystemBus(QString());
    if (mDaemon->state() != QProcess::NotRunning)
    {
        mDaemon->terminate();
        if (!mDaemon->waitForFinished(5000))
            mDaemon->kill();
    }
}

::testing::AssertionResult PrivateSystemBus::StartTemplate(const QString& name, const QString& busName)
{
    if (mAddress.isEmpty())
        return ::testing::AssertionFailure() << "no private system bus";
    if (!QFileInfo(kPython).isExecutable())
        return ::testing::AssertionFailure() << kPython.toStdString() << " is missing";
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), mAddress);
    mock->setProcessEnvironment(environment);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock->setStandardOutputFile(QProcess::nullDevice());
    mock->start(kPython, {QStringLiteral("-m"), OutsidePythonModule("dbusmock"), QStringLiteral("--system"),
                          QStringLiteral("--template"), name});
    if (!mock->waitForStarted(5000))
        return ::testing::AssertionFailure() << "dbusmock did not start";
    QProcess* started = mock.get();
    mMocks.push_back(std::move(mock));
    QDBusConnection bus = Platform::SystemBus();
    const bool owned = RunMainLoopUntil(
        [&] {
            return started->state() != QProcess::Running ||
                   bus.interface()->isServiceRegistered(busName).value();
        },
        20);
    if (!owned || started->state() != QProcess::Running)
        return ::testing::AssertionFailure()
               << "dbusmock's " << name.toStdString() << " template did not take " << busName.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivateSystemBus::IsTheProcessSystemBus() const
{
    if (mAddress.isEmpty())
        return ::testing::AssertionFailure() << "no private system bus";
    const auto busId = [](const QDBusConnection& bus) -> QString
    {
        if (!bus.isConnected())
            return QString();
        const QDBusMessage reply = bus.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
            QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
    };
    const QString name = QStringLiteral("private-system-bus-check");
    const QString own = busId(QDBusConnection::connectToBus(mAddress, name));
    QDBusConnection::disconnectFromBus(name);
    const QString process = busId(Platform::SystemBus());
    if (own.isEmpty() || own != process)
        return ::testing::AssertionFailure() << "the process's system bus (" << process.toStdString()
                                             << ") is not the private one (" << own.toStdString() << ")";
    return ::testing::AssertionSuccess();
}

QDBusMessage PrivateSystemBus::Call(const QString& service, const QString& path, const QString& interface,
                                    const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return Platform::SystemBus().call(call, QDBus::Block, 10000);
}

QStringList PrivateSystemBus::MockCalls(const QString& service, const QString& path)
{
    const QDBusMessage reply =
        Call(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {QStringLiteral("(no call log: %1)").arg(reply.errorMessage())};
    QStringList calls;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().first());
    list.beginArray();
    while (!list.atEnd())
    {
        qulonglong time = 0;
        QString method;
        QVariantList arguments;
        list.beginStructure();
        list >> time >> method >> arguments;
        list.endStructure();
        QString first;
        if (!arguments.isEmpty())
        {
            QVariant value = arguments.first();
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            if (value.typeId() == QMetaType::Bool)
                first = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            else if (value.typeId() == qMetaTypeId<QDBusObjectPath>())
                first = value.value<QDBusObjectPath>().path();
            else
                first = value.toString();
        }
        calls << (first.isEmpty() ? method : method + u' ' + first);
    }
    list.endArray();
    return calls;
}

::testing::AssertionResult PrivateSystemBus::EmitSignal(const QString& service, const QString& path,
                                                        const QString& interface, const QString& name,
                                                        const QString& signature,
                                                        const QVariantList& arguments)
{
    QVariantList wrapped;
    for (const QVariant& argument : arguments)
        wrapped.append(QVariant::fromValue(QDBusVariant(argument)));
    const QDBusMessage reply = Call(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                    QStringLiteral("EmitSignal"), {interface, name, signature, wrapped});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return ::testing::AssertionFailure() << "EmitSignal failed: " << reply.errorMessage().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace TestSupport
