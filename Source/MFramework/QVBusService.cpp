#include "Engine/QVEngineBusService.h"

#include "Platform/SessionBus.h"
#include "XCAF/XErrorHandler.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <set>
#include <QDBusVirtualObject>
#include <QObject>

namespace
{
const QString kInvalidArgsError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

std::map<QString, QVBusMethod>& Methods()
{
    static std::map<QString, QVBusMethod> methods;
    return methods;
}

// Methods whose one text comes before the a{sv} (sa{sv}); the text arrives as "direct".
std::set<QString>& TextMethods()
{
    static std::set<QString> methods;
    return methods;
}

QString Introspection()
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(kEngineBusInterface);
    for (const auto& [name, method] : Methods())
        xml += QStringLiteral("  <method name=\"%1\">%2<arg direction=\"in\" type=\"a{sv}\"/>"
                              "<arg direction=\"out\" type=\"v\"/></method>\n")
                   .arg(name, TextMethods().count(name) ? QStringLiteral("<arg direction=\"in\" type=\"s\"/>")
                                                        : QString());
    return xml + QStringLiteral("</interface>\n");
}

// Containers nest at most 64 deep on the bus; anything deeper is not a message we made.
constexpr int kMaxNesting = 128;

std::optional<QVariant> DemarshalValue(const QVariant& value, int depth);

std::optional<QVariant> Walk(const QDBusArgument& argument, int depth);

// The elements up to the end of the array or structure just begun, as a list.
std::optional<QVariant> WalkElements(const QDBusArgument& argument, int depth)
{
    QVariantList elements;
    while (!argument.atEnd())
    {
        auto element = Walk(argument, depth + 1);
        if (!element)
            return std::nullopt;
        elements.append(std::move(*element));
    }
    return QVariant(elements);
}

// Reads the element at the argument's current position by its own signature. QtDBus's typed
// extraction operators assume the signature they are asked for and misbehave on any other, so
// nothing here extracts a container as a type it was not sent as. Maps need text keys: the
// values become property-list values, whose dictionaries have nothing else.
std::optional<QVariant> Walk(const QDBusArgument& argument, int depth)
{
    if (depth > kMaxNesting)
        return std::nullopt;
    switch (argument.currentType())
    {
    case QDBusArgument::BasicType:
        return DemarshalValue(argument.asVariant(), depth + 1);
    case QDBusArgument::VariantType:
    {
        const QDBusVariant variant = qdbus_cast<QDBusVariant>(argument);
        return DemarshalValue(variant.variant(), depth + 1);
    }
    case QDBusArgument::ArrayType:
    {
        if (argument.currentSignature() == QLatin1String("ay"))
            return QVariant(qdbus_cast<QByteArray>(argument));
        argument.beginArray();
        auto list = WalkElements(argument, depth);
        argument.endArray();
        return list;
    }
    case QDBusArgument::StructureType:
    {
        // A structure's fields come as a list.
        argument.beginStructure();
        auto fields = WalkElements(argument, depth);
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapType:
    {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd())
        {
            argument.beginMapEntry();
            const auto key = Walk(argument, depth + 1);
            if (!key || key->typeId() != QMetaType::QString)
                return std::nullopt;
            auto item = Walk(argument, depth + 1);
            if (!item)
                return std::nullopt;
            argument.endMapEntry();
            map.insert(key->toString(), std::move(*item));
        }
        argument.endMap();
        return QVariant(map);
    }
    case QDBusArgument::MapEntryType:
    case QDBusArgument::UnknownType:
        break;
    }
    return std::nullopt;
}

// A value as QtDBus delivered it, turned into plain variants; nullopt for what no request of
// ours can hold (file descriptors, maps keyed by anything but text, runaway nesting).
std::optional<QVariant> DemarshalValue(const QVariant& value, int depth)
{
    const int type = value.userType();
    if (type == qMetaTypeId<QDBusVariant>())
        return depth > kMaxNesting ? std::nullopt : DemarshalValue(value.value<QDBusVariant>().variant(), depth + 1);
    if (type == qMetaTypeId<QDBusArgument>())
        return Walk(value.value<QDBusArgument>(), depth);
    if (type == qMetaTypeId<QDBusObjectPath>())
        return QVariant(value.value<QDBusObjectPath>().path());
    if (type == qMetaTypeId<QDBusSignature>())
        return QVariant(value.value<QDBusSignature>().signature());
    if (type == qMetaTypeId<QDBusUnixFileDescriptor>())
        return std::nullopt;
    return value;
}

QVariant Demarshal(const QVariant& value)
{
    return DemarshalValue(value, 0).value_or(QVariant());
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
        // Every method takes one a{sv} (or nothing at all, as dbus-send sends by default); a few
        // take one text before it.
        const QString signature = message.signature();
        const bool takesText = TextMethods().count(message.member()) != 0;
        const QLatin1String expected = takesText ? QLatin1String("sa{sv}") : QLatin1String("a{sv}");
        if ((takesText || !signature.isEmpty()) && signature != expected)
        {
            connection.send(message.createErrorReply(
                kInvalidArgsError, QStringLiteral("%1 takes %2, not %3").arg(message.member(), expected, signature)));
            return true;
        }
        QVariantMap arguments;
        if (!message.arguments().isEmpty())
        {
            const auto demarshalled = DemarshalValue(message.arguments().constLast(), 0);
            if (!demarshalled || demarshalled->typeId() != QMetaType::QVariantMap)
            {
                connection.send(message.createErrorReply(
                    kInvalidArgsError, QStringLiteral("%1: an argument holds a value that no request can hold")
                                           .arg(message.member())));
                return true;
            }
            arguments = demarshalled->toMap();
            if (takesText)
                arguments.insert(kBusDirectKey, message.arguments().constFirst().toString());
        }
        message.setDelayedReply(true);
        it->second(arguments, reply);
        return true;
    }
};

// Told by the connection itself when the bus goes away under the engine: an engine that can no
// longer be reached must not keep the macro file and the variables to itself.
class BusLossWatcher : public QObject
{
    Q_OBJECT

public:
    explicit BusLossWatcher(std::function<void()> onLost) : mOnLost(std::move(onLost)) {}

public slots:
    void Disconnected()
    {
        QVLog("always", "The session bus connection was lost; the engine quits");
        if (auto onLost = std::exchange(mOnLost, nullptr))
            onLost();
    }

private:
    std::function<void()> mOnLost;
};

EngineObject* gObject = nullptr;
QObject* gWatcher = nullptr;

QVariant Marshal(const QVariant& value)
{
    return QVariant::fromValue(QDBusVariant(value.isValid() ? value : QVariant(QString())));
}

// ---- Reply sizes

// Room for the reply's header fields: serial, destination, signature and the sender the daemon
// adds.
constexpr qint64 kHeaderAllowance = 4096;
// The widest alignment gap in front of any value.
constexpr qint64 kGap = 7;
// A variant's own signature: its length byte, at most "a{sv}", the closing NUL.
constexpr qint64 kVariantHeader = 1 + 5 + 1;
// The bus allows 32 nested arrays; each of our containers is an array.
constexpr int kMaxReplyNesting = 32;

// UTF-8 bytes of a text as QtDBus writes it; a surrogate counts 3 (a pair takes 4, a lone one
// becomes U+FFFD).
qint64 Utf8Bytes(QStringView text)
{
    qint64 bytes = 0;
    for (const QChar c : text)
    {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    return bytes;
}

// The value of a variant already known to hold a T, without a copy.
template <typename T>
const T& Held(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

class ReplySizer
{
public:
    std::optional<QString> problem;

    // The bytes `value` takes, its alignment gap included. Stops counting after a problem.
    qint64 Value(const QVariant& value, int depth)
    {
        if (problem)
            return 0;
        switch (value.typeId())
        {
        case QMetaType::QString:
            return Text(Held<QString>(value));
        case QMetaType::QByteArray:
            return Array(Held<QByteArray>(value).size());
        case QMetaType::QStringList:
        {
            if (!Enter(depth))
                return 0;
            qint64 contents = 0;
            for (const QString& item : Held<QStringList>(value))
                if ((contents += Text(item)) > kArrayLimit)
                    break;
            return Array(contents);
        }
        case QMetaType::QVariantList:
        {
            if (!Enter(depth))
                return 0;
            qint64 contents = 0;
            for (const QVariant& item : Held<QVariantList>(value))
                if ((contents += Variant(item, depth + 1)) > kArrayLimit || problem)
                    break;
            return Array(contents);
        }
        case QMetaType::QVariantMap:
        {
            if (!Enter(depth))
                return 0;
            qint64 contents = 0;
            const QVariantMap& map = Held<QVariantMap>(value);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                if ((contents += kGap + Text(it.key()) + Variant(it.value(), depth + 1)) > kArrayLimit || problem)
                    break;
            return Array(contents);
        }
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return kGap + 4;
        default:
            if (value.userType() == qMetaTypeId<QDBusVariant>())
                return Variant(value.value<QDBusVariant>().variant(), depth);
            // Integers, reals, and anything QtDBus refuses on its own.
            return kGap + 8;
        }
    }

    qint64 Variant(const QVariant& value, int depth) { return kVariantHeader + Value(value, depth); }

private:
    // Past this, a container is over the array limit whatever else it holds.
    static constexpr qint64 kArrayLimit = QVBusReply::kMaxArrayBytes;

    static qint64 Text(const QString& text) { return kGap + 4 + Utf8Bytes(text) + 1; }

    qint64 Array(qint64 contents)
    {
        if (contents > QVBusReply::kMaxArrayBytes && !problem)
            problem = QVFormat("The reply is too large for the bus: it holds an array of more than %lld bytes",
                               (long long)(QVBusReply::kMaxArrayBytes));
        // The length, then the gap before the first element.
        return kGap + 4 + kGap + contents;
    }

    bool Enter(int depth)
    {
        if (depth < kMaxReplyNesting)
            return true;
        problem = QVFormat("The reply is too large for the bus: it nests more than %d containers", kMaxReplyNesting);
        return false;
    }
};
} // namespace

QVResult<qint64> QVBusReply::MarshalledSize(const QVariant& result)
{
    ReplySizer sizer;
    const qint64 bytes = kHeaderAllowance + sizer.Variant(result.isValid() ? result : QVariant(QString()), 0);
    if (sizer.problem)
        return QVFailure(*sizer.problem);
    if (bytes > kMaxMessageBytes)
        return QVFailure(QVFormat("The reply is too large for the bus: about %lld bytes (at most %lld)",
                                  (long long)bytes, (long long)kMaxMessageBytes));
    return bytes;
}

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
    if (const QVResult<qint64> size = MarshalledSize(result); !size)
    {
        QVLog("always", "Engine request %@ failed: %@", mRequest.member(), size.error());
        Fail(-1, size.error());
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

void QVEngineBusService::AddMethodTakingText(const QString& name, QVBusMethod method)
{
    TextMethods().insert(name);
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
    gWatcher = new BusLossWatcher(onNameLost);
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), gWatcher, SLOT(Disconnected()));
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

QVResult<QVariant> QVEngineBusService::Call(const QString& method, const QVariantMap& arguments)
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return QVFailure(QStringLiteral("no session bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
    call << arguments;
    const QDBusMessage answer = bus.call(call, QDBus::Block, std::numeric_limits<int>::max());
    if (answer.type() == QDBusMessage::ErrorMessage)
        return QVFailure(answer.errorMessage());
    if (answer.arguments().isEmpty())
        return QVariant();
    return Demarshal(answer.arguments().constFirst());
}

#include "QVEngineBusService.moc"
