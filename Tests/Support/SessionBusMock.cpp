#include "SessionBusMock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QFileInfo>

#include "OutsidePrograms.h"
#include "TestSupport.h"

namespace TestSupport
{

namespace
{
// dbusmock is a Debian package for the system's Python; a Python earlier on PATH may lack it.
const QString kMockPython = OutsideProgram("/usr/bin/python3");

// A value as it came out of a variant: nested containers are still marshalled.
QVariant Unwrapped(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return Unwrapped(value.value<QDBusVariant>().variant());
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType())
    {
    case QDBusArgument::MapType:
    {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd())
        {
            argument.beginMapEntry();
            QString key;
            QDBusVariant entry;
            argument >> key >> entry;
            argument.endMapEntry();
            map.insert(key, Unwrapped(entry.variant()));
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::ArrayType:
    {
        QStringList strings;
        argument >> strings;
        return strings;
    }
    default:
        return value;
    }
}
} // namespace

SessionBusMock::~SessionBusMock()
{
    Stop();
}

::testing::AssertionResult SessionBusMock::Start(const QString& name, const QString& busName, const QString& path,
                                                 const QString& parameters)
{
    if (!PrivateBus())
        return ::testing::AssertionFailure() << "no private session bus";
    if (!QFileInfo(kMockPython).isExecutable())
        return ::testing::AssertionFailure() << kMockPython.toStdString() << " is missing";
    mBusName = busName;
    mPath = path;
    mMock = std::make_unique<QProcess>();
    mMock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMock->setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("-m"), OutsidePythonModule("dbusmock"), QStringLiteral("--template"), name};
    if (!parameters.isEmpty())
        arguments << QStringLiteral("--parameters") << parameters;
    mMock->start(kMockPython, arguments);
    if (!mMock->waitForStarted(5000))
        return ::testing::AssertionFailure() << "dbusmock did not start";
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool owned = RunMainLoopUntil(
        [&] { return mMock->state() != QProcess::Running || bus.interface()->isServiceRegistered(busName).value(); },
        20);
    if (!owned || mMock->state() != QProcess::Running)
        return ::testing::AssertionFailure() << "dbusmock's " << name.toStdString() << " template did not take "
                                             << busName.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SessionBusMock::Stop()
{
    if (!mMock)
        return ::testing::AssertionSuccess();
    mMock->terminate();
    if (!mMock->waitForFinished(5000))
        mMock->kill();
    mMock.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!RunMainLoopUntil([&] { return !bus.interface()->isServiceRegistered(mBusName).value(); }, 10))
        return ::testing::AssertionFailure() << mBusName.toStdString() << " is still on the bus";
    return ::testing::AssertionSuccess();
}

QDBusMessage SessionBusMock::MockCall(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(mBusName, mPath, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

std::vector<SessionBusMock::Call> SessionBusMock::Calls(const QString& method) const
{
    std::vector<Call> calls;
    const QDBusMessage reply = MockCall(QStringLiteral("GetCalls"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    const QDBusArgument all = reply.arguments().constFirst().value<QDBusArgument>();
    all.beginArray();
    while (!all.atEnd())
    {
        all.beginStructure();
        quint64 time = 0;
        Call call;
        all >> time >> call.method;
        all.beginArray();
        while (!all.atEnd())
        {
            QDBusVariant argument;
            all >> argument;
            call.arguments << Unwrapped(argument.variant());
        }
        all.endArray();
        all.endStructure();
        if (call.method == method)
            calls.push_back(std::move(call));
    }
    all.endArray();
    return calls;
}

::testing::AssertionResult SessionBusMock::WaitForCalls(const QString& method, size_t count, double seconds) const
{
    if (RunMainLoopUntil([&] { return Calls(method).size() >= count; }, seconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Calls(method).size() << " calls of " << method.toStdString()
                                         << ", expected " << count;
}

::testing::AssertionResult SessionBusMock::ClearCalls() const
{
    const QDBusMessage reply = MockCall(QStringLiteral("ClearCalls"));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return ::testing::AssertionFailure() << "ClearCalls failed: " << reply.errorMessage().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace TestSupport
