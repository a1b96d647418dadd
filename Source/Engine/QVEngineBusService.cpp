#include "Engine/QVEngineBusService.h"

#include "Platform/SessionBus.h"
#include "XCAF/XErrorHandler.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QObject>

namespace
{
std::map<QString, QVBusMethod>& Methods()
{
    static std::map<QString, QVBusMethod> methods;
    return methods;
}

QString Introspection()
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(kEngineBusInterface);
    for (const auto& [name, method] : Methods())
        xml += QStringLiteral("  <method name=\"%1\"><arg direction=\"in\" type=\"a{sv}\"/>"
                              "<arg direction=\"out\" type=\"v\"/></method>\n")
                   .arg(name);
    return xml + QStringLiteral("</interface>\n");
}

// QtDBus hands nested maps over as QDBusArgument; turn them back into plain variants.
QVariant Demarshal(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return Demarshal(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>())
    {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType)
        {
            QVariantMap map;
            argument >> map;
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = Demarshal(it.value());
            return map;
        }
        if (argument.currentType() == QDBusArgument::ArrayType)
        {
            QVariantList list;
            argument >> list;
            for (QVariant& item : list)
                item = Demarshal(item);
            return list;
        }
    }
    return value;
}

std::function<std::optional<uint32_t>(const QString&)>& CallerUidHook()
{
    static std::function<std::optional<uint32_t>(const QString&)> hook;
    return hook;
}

std::optional<uint32_t> CallerUid(const QDBusConnection& connection, const QString& sender)
{
    if (CallerUidHook())
        return CallerUidHook()(sender);
    // A caller that sent without waiting may have left already; on the user's own bus it is
    // still this user's.
    return Platform::BusSenderUser(connection, sender);
}

class EngineObject final : public QDBusVirtualObject
{
public:
    QString introspect(const QString& path) const override
    {
        return path == kEngineBusPath ? Introspection() : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kEngineBusInterface)
            return false;
        const QVBusReply reply(message);
        // Only this user's processes may drive the engine.
        if (!QVEngineBusService::CallerIsServed(CallerUid(connection, message.service())))
        {
            QVLog("always", "Refused engine request %@ from %@ (another user)", message.member(), message.service());
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Access denied")));
            return true;
        }
        auto it = Methods().find(message.member());
        if (it == Methods().end())
        {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No method %1").arg(message.member())));
            return true;
        }
        QVariantMap arguments;
        if (!message.arguments().isEmpty())
            arguments = Demarshal(message.arguments().constFirst()).toMap();
        message.setDelayedReply(true);
        it->second(arguments, reply);
        return true;
    }
};

EngineObject* gObject = nullptr;
QObject* gWatcher = nullptr;

QVariant Marshal(const QVariant& value)
{
    return QVariant::fromValue(QDBusVariant(value.isValid() ? value : QVariant(QString())));
}
} // namespace

QVBusReply::QVBusReply(ReturnSink onReturn, FailSink onFail) : mReturn(std::move(onReturn)), mFail(std::move(onFail))
{
}

void QVBusReply::Return(const QVariant& result) const
{
    if (mReturn || mFail)
    {
        if (mReturn)
            mReturn(result);
        return;
    }
    Platform::SessionBus().send(mRequest.createReply(Marshal(result)));
}

void QVBusReply::Fail(int number, const QString& text) const
{
    if (mReturn || mFail)
    {
        if (mFail)
            mFail(number, text);
        return;
    }
    Platform::SessionBus().send(
        mRequest.createErrorReply(kQuavrelBusError, QStringLiteral("%1: %2").arg(number).arg(text)));
}

bool QVEngineBusService::CallerIsServed(std::optional<uint32_t> callerUid)
{
    return callerUid && *callerUid == ::getuid();
}

void QVEngineBusService::SetCallerUidHook(std::function<std::optional<uint32_t>(const QString& sender)> hook)
{
    CallerUidHook() = std::move(hook);
}

void QVEngineBusService::AddMethod(const QString& name, QVBusMethod method)
{
    Methods()[name] = std::move(method);
}

bool QVEngineBusService::OtherEngineIsRunning()
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return false;
    const auto owner = bus.interface()->serviceOwner(kEngineBusName);
    return owner.isValid() && owner.value() != bus.baseService();
}

bool QVEngineBusService::Start(std::function<void()> onNameLost)
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
    {
        QVLog("always", "No session bus: the engine's scripting interface and single-instance check are off");
        return false;
    }
    if (!gObject)
    {
        gObject = new EngineObject;
        bus.registerVirtualObject(kEngineBusPath, gObject);
    }
    if (OtherEngineIsRunning())
    {
        QVLog("engine", "Engine Send Quit AppleEvent %@", bus.interface()->serviceOwner(kEngineBusName).value());
        QDBusMessage quit = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                           QStringLiteral("Quit"));
        quit << QVariantMap();
        bus.call(quit, QDBus::NoBlock);
    }
    delete gWatcher;
    gWatcher = new QObject;
    // Emitted when this connection loses a name it owned.
    QObject::connect(bus.interface(), &QDBusConnectionInterface::serviceUnregistered, gWatcher,
                     [onNameLost](const QString& name) {
                         if (name == kEngineBusName && onNameLost)
                             onNameLost();
                     });
    const auto result = bus.interface()->registerService(kEngineBusName, QDBusConnectionInterface::ReplaceExistingService,
                                                         QDBusConnectionInterface::AllowReplacement);
    if (!result.isValid() || result.value() != QDBusConnectionInterface::ServiceRegistered)
    {
        QVLog("always", "Could not take the bus name %@", kEngineBusName);
        return false;
    }
    return true;
}

void QVEngineBusService::Stop()
{
    QDBusConnection bus = Platform::SessionBus();
    delete gWatcher;
    gWatcher = nullptr;
    if (bus.isConnected())
    {
        bus.unregisterObject(kEngineBusPath);
        bus.interface()->unregisterService(kEngineBusName);
    }
    delete gObject;
    gObject = nullptr;
}

std::optional<QVariant> QVEngineBusService::Call(const QString& method, const QVariantMap& arguments, QString* error)
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
    {
        if (error)
            *error = QStringLiteral("no session bus");
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
    call << arguments;
    const QDBusMessage answer = bus.call(call, QDBus::Block, std::numeric_limits<int>::max());
    if (answer.type() == QDBusMessage::ErrorMessage)
    {
        if (error)
            *error = answer.errorMessage();
        return std::nullopt;
    }
    if (answer.arguments().isEmpty())
        return QVariant();
    return Demarshal(answer.arguments().constFirst());
}
