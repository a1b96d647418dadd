#include "MFramework/QVBusService.h"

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
const QString kBusInvalidArgsError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

QString BusIntrospection(const QString& interface, const std::map<QString, QVBusMethod>& methods,
                      const std::set<QString>& textMethods, const std::map<QString, QString>& annotations)
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(interface);
    for (const auto& [name, method] : methods)
    {
        const auto annotation = annotations.find(name);
        xml += QStringLiteral("  <method name=\"%1\">%2<arg direction=\"in\" type=\"a{sv}\"/>"
                              "<arg direction=\"out\" type=\"v\"/>%3</method>\n")
                   .arg(name,
                        textMethods.count(name) ? QStringLiteral("<arg direction=\"in\" type=\"s\"/>") : QString(),
                        annotation != annotations.end() ? annotation->second : QString());
    }
    return xml + QStringLiteral("</interface>\n");
}

// Containers nest at most 64 deep on the bus; anything deeper is not a message we made.
constexpr int kBusMaxNesting = 128;

std::optional<QVariant> BusDemarshalValue(const QVariant& value, int depth);

std::optional<QVariant> BusWalk(const QDBusArgument& argument, int depth);

// The elements up to the end of the array or structure just begun, as a list.
std::optional<QVariant> BusWalkElements(const QDBusArgument& argument, int depth)
{
    QVariantList elements;
    while (!argument.atEnd())
    {
        auto element = BusWalk(argument, depth + 1);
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
std::optional<QVariant> BusWalk(const QDBusArgument& argument, int depth)
{
    if (depth > kBusMaxNesting)
        return std::nullopt;
    switch (argument.currentType())
    {
    case QDBusArgument::BasicType:
        return BusDemarshalValue(argument.asVariant(), depth + 1);
    case QDBusArgument::VariantType:
    {
        const QDBusVariant variant = qdbus_cast<QDBusVariant>(argument);
        return BusDemarshalValue(variant.variant(), depth + 1);
    }
    case QDBusArgument::ArrayType:
    {
        if (argument.currentSignature() == QLatin1String("ay"))
            return QVariant(qdbus_cast<QByteArray>(argument));
        argument.beginArray();
        auto list = BusWalkElements(argument, depth);
        argument.endArray();
        return list;
    }
    case QDBusArgument::StructureType:
    {
        // A structure's fields come as a list.
        argument.beginStructure();
        auto fields = BusWalkElements(argument, depth);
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
            const auto key = BusWalk(argument, depth + 1);
            if (!key || key->typeId() != QMetaType::QString)
                return std::nullopt;
            auto item = BusWalk(argument, depth + 1);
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
std::optional<QVariant> BusDemarshalValue(const QVariant& value, int depth)
{
    const int type = value.userType();
    if (type == qMetaTypeId<QDBusVariant>())
        return depth > kBusMaxNesting ? std::nullopt : BusDemarshalValue(value.value<QDBusVariant>().variant(), depth + 1);
    if (type == qMetaTypeId<QDBusArgument>())
        return BusWalk(value.value<QDBusArgument>(), depth);
    if (type == qMetaTypeId<QDBusObjectPath>())
        return QVariant(value.value<QDBusObjectPath>().path());
    if (type == qMetaTypeId<QDBusSignature>())
        return QVariant(value.value<QDBusSignature>().signature());
    if (type == qMetaTypeId<QDBusUnixFileDescriptor>())
        return std::nullopt;
    return value;
}

QVariant BusDemarshal(const QVariant& value)
{
    return BusDemarshalValue(value, 0).value_or(QVariant());
}

std::function<std::optional<uint32_t>(const QString&)>& BusCallerUidHook()
{
    static std::function<std::optional<uint32_t>(const QString&)> hook;
    return hook;
}

std::optional<uint32_t> BusCallerUid(const QDBusConnection& connection, const QString& sender)
{
    if (BusCallerUidHook())
        return BusCallerUidHook()(sender);
    // A caller that sent without waiting may have left already; on the user's own bus it is
    // still this user's.
    return Platform::BusSenderUser(connection, sender);
}

} // namespace

// The object that serves one program's methods on its path.
class QVBusService::Object final : public QDBusVirtualObject
{
public:
    explicit Object(QVBusService& service) : mService(service) {}

    QString introspect(const QString& path) const override
    {
        return path == mService.mPath ? BusIntrospection(mService.mInterface, mService.mMethods, mService.mTextMethods,
                                                         mService.mAnnotations)
                                      : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != mService.mInterface)
            return false;
        const QVBusReply reply(message);
        // Only this user's processes may drive the program.
        if (!QVBusService::CallerIsServed(BusCallerUid(connection, message.service())))
        {
            QVLog("always", "Refused %@ request %@ from %@ (another user)", mService.mWho, message.member(),
                  message.service());
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Access denied")));
            return true;
        }
        auto it = mService.mMethods.find(message.member());
        if (it == mService.mMethods.end())
        {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No method %1").arg(message.member())));
            return true;
        }
        // Every method takes one a{sv} (or nothing at all, as dbus-send sends by default); a few
        // take one text before it.
        const QString signature = message.signature();
        if (const auto plain = mService.mPlainForms.find(message.member());
            plain != mService.mPlainForms.end() && signature == plain->second.first)
        {
            QVariantMap arguments;
            const QVariantList values = message.arguments();
            for (qsizetype i = 0; i < values.size() && i < plain->second.second.size(); ++i)
                arguments.insert(plain->second.second[i], values[i]);
            message.setDelayedReply(true);
            const QVBusMethod method = it->second;
            method(arguments, reply);
            return true;
        }
        const bool takesText = mService.mTextMethods.count(message.member()) != 0;
        const QLatin1String expected = takesText ? QLatin1String("sa{sv}") : QLatin1String("a{sv}");
        if ((takesText || !signature.isEmpty()) && signature != expected)
        {
            connection.send(message.createErrorReply(
                kBusInvalidArgsError, QStringLiteral("%1 takes %2, not %3").arg(message.member(), expected, signature)));
            return true;
        }
        QVariantMap arguments;
        if (!message.arguments().isEmpty())
        {
            const auto demarshalled = BusDemarshalValue(message.arguments().constLast(), 0);
            if (!demarshalled || demarshalled->typeId() != QMetaType::QVariantMap)
            {
                connection.send(message.createErrorReply(
                    kBusInvalidArgsError, QStringLiteral("%1: an argument holds a value that no request can hold")
                                           .arg(message.member())));
                return true;
            }
            arguments = demarshalled->toMap();
            if (takesText)
                arguments.insert(kBusDirectKey, message.arguments().constFirst().toString());
        }
        message.setDelayedReply(true);
        // A copy: a method may add or replace methods while it runs.
        const QVBusMethod method = it->second;
        method(arguments, reply);
        return true;
    }

private:
    QVBusService& mService;
};

namespace
{
// Told by the connection itself when the bus goes away under the program: an engine that can no
// longer be reached must not keep the macro file and the variables to itself.
class BusLossWatcher : public QObject
{
    Q_OBJECT

public:
    BusLossWatcher(QString who, std::function<void()> onLost) : mWho(std::move(who)), mOnLost(std::move(onLost)) {}

public slots:
    void Disconnected()
    {
        QVLog("always", "The session bus connection was lost; the %@ quits", mWho);
        if (auto onLost = std::exchange(mOnLost, nullptr))
            onLost();
    }

private:
    QString mWho;
    std::function<void()> mOnLost;
};

QVariant BusMarshal(const QVariant& value)
{
    return QVariant::fromValue(QDBusVariant(value.isValid() ? value : QVariant(QString())));
}

// ---- Reply sizes

// Room for the reply's header fields: serial, destination, signature and the sender the daemon
// adds.
constexpr qint64 kBusHeaderAllowance = 4096;
// The widest alignment gap in front of any value.
constexpr qint64 kBusGap = 7;
// A variant's own signature: its length byte, at most "a{sv}", the closing NUL.
constexpr qint64 kBusVariantHeader = 1 + 5 + 1;
// The bus allows 32 nested arrays; each of our containers is an array.
constexpr int kBusMaxReplyNesting = 32;

// UTF-8 bytes of a text as QtDBus writes it; a surrogate counts 3 (a pair takes 4, a lone one
// becomes U+FFFD).
qint64 BusUtf8Bytes(QStringView text)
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
const T& BusHeld(const QVariant& value)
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
            return Text(BusHeld<QString>(value));
        case QMetaType::QByteArray:
            return Array(BusHeld<QByteArray>(value).size());
        case QMetaType::QStringList:
        {
            if (!Enter(depth))
                return 0;
            qint64 contents = 0;
            for (const QString& item : BusHeld<QStringList>(value))
                if ((contents += Text(item)) > kArrayLimit)
                    break;
            return Array(contents);
        }
        case QMetaType::QVariantList:
        {
            if (!Enter(depth))
                return 0;
            qint64 contents = 0;
            for (const QVariant& item : BusHeld<QVariantList>(value))
                if ((contents += Variant(item, depth + 1)) > kArrayLimit || problem)
                    break;
            return Array(contents);
        }
        case QMetaType::QVariantMap:
        {
            if (!Enter(depth))
                return 0;
            qint64 contents = 0;
            const QVariantMap& map = BusHeld<QVariantMap>(value);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                if ((contents += kBusGap + Text(it.key()) + Variant(it.value(), depth + 1)) > kArrayLimit || problem)
                    break;
            return Array(contents);
        }
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return kBusGap + 4;
        default:
            if (value.userType() == qMetaTypeId<QDBusVariant>())
                return Variant(value.value<QDBusVariant>().variant(), depth);
            // Integers, reals, and anything QtDBus refuses on its own.
            return kBusGap + 8;
        }
    }

    qint64 Variant(const QVariant& value, int depth) { return kBusVariantHeader + Value(value, depth); }

private:
    // Past this, a container is over the array limit whatever else it holds.
    static constexpr qint64 kArrayLimit = QVBusReply::kMaxArrayBytes;

    static qint64 Text(const QString& text) { return kBusGap + 4 + BusUtf8Bytes(text) + 1; }

    qint64 Array(qint64 contents)
    {
        if (contents > QVBusReply::kMaxArrayBytes && !problem)
            problem = QVFormat("The reply is too large for the bus: it holds an array of more than %lld bytes",
                               (long long)(QVBusReply::kMaxArrayBytes));
        // The length, then the gap before the first element.
        return kBusGap + 4 + kBusGap + contents;
    }

    bool Enter(int depth)
    {
        if (depth < kBusMaxReplyNesting)
            return true;
        problem = QVFormat("The reply is too large for the bus: it nests more than %d containers", kBusMaxReplyNesting);
        return false;
    }
};
} // namespace

QVResult<qint64> QVBusReply::MarshalledSize(const QVariant& result)
{
    ReplySizer sizer;
    const qint64 bytes = kBusHeaderAllowance + sizer.Variant(result.isValid() ? result : QVariant(QString()), 0);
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
        QVLog("always", "Bus request %@ failed: %@", mRequest.member(), size.error());
        Fail(-1, size.error());
        return;
    }
    Platform::SessionBus().send(mRequest.createReply(BusMarshal(result)));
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

QVBusService::QVBusService(QString name, QString path, QString interface, QString who)
    : mName(std::move(name)), mPath(std::move(path)), mInterface(std::move(interface)), mWho(std::move(who))
{
}

QVBusService::~QVBusService()
{
    Stop();
}

bool QVBusService::CallerIsServed(std::optional<uint32_t> callerUid)
{
    return callerUid && *callerUid == ::getuid();
}

void QVBusService::SetCallerUidHook(std::function<std::optional<uint32_t>(const QString& sender)> hook)
{
    BusCallerUidHook() = std::move(hook);
}

void QVBusService::AddMethod(const QString& name, QVBusMethod method)
{
    mMethods[name] = std::move(method);
}

void QVBusService::AddMethodTakingText(const QString& name, QVBusMethod method)
{
    mTextMethods.insert(name);
    mMethods[name] = std::move(method);
}

void QVBusService::AcceptPlainArguments(const QString& name, const QString& signature, const QStringList& keys)
{
    mPlainForms[name] = {signature, keys};
}

void QVBusService::SetMethodAnnotations(const QString& name, const QString& xml)
{
    mAnnotations[name] = xml;
}

bool QVBusService::OtherOwnerIsRunning() const
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return false;
    const auto owner = bus.interface()->serviceOwner(mName);
    return owner.isValid() && owner.value() != bus.baseService();
}

std::optional<QString> QVBusService::CurrentOwner() const
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const auto owner = bus.interface()->serviceOwner(mName);
    if (!owner.isValid())
        return std::nullopt;
    return owner.value();
}

void QVBusService::Serve()
{
    QDBusConnection bus = Platform::SessionBus();
    if (!mObject && bus.isConnected())
    {
        mObject = std::make_unique<Object>(*this);
        bus.registerVirtualObject(mPath, mObject.get());
    }
}

QVBusService::TakeResult QVBusService::TakeName(Replacement replacement, std::function<void()> onNameLost)
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return TakeResult::NoBus;
    Serve();
    delete mWatcher;
    mWatcher = new BusLossWatcher(mWho, onNameLost);
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), mWatcher, SLOT(Disconnected()));
    // Emitted when this connection loses a name it owned.
    QObject::connect(bus.interface(), &QDBusConnectionInterface::serviceUnregistered, mWatcher,
                     [name = mName, onNameLost](const QString& lost) {
                         if (lost == name && onNameLost)
                             onNameLost();
                     });
    const bool replace = replacement == Replacement::ReplaceAndAllow;
    const auto result = bus.interface()->registerService(
        mName, replace ? QDBusConnectionInterface::ReplaceExistingService : QDBusConnectionInterface::DontQueueService,
        replace ? QDBusConnectionInterface::AllowReplacement : QDBusConnectionInterface::DontAllowReplacement);
    if (!result.isValid() || result.value() != QDBusConnectionInterface::ServiceRegistered)
    {
        QVLog("always", "Could not take the bus name %@", mName);
        return OtherOwnerIsRunning() ? TakeResult::OwnedByAnother : TakeResult::Failed;
    }
    return TakeResult::Taken;
}

void QVBusService::Stop()
{
    QDBusConnection bus = Platform::SessionBus();
    delete mWatcher;
    mWatcher = nullptr;
    if (bus.isConnected() && mObject)
    {
        bus.unregisterObject(mPath);
        bus.interface()->unregisterService(mName);
    }
    mObject.reset();
}

QVResult<QVariant> QVBusService::Call(const QString& method, const QVariantMap& arguments, int timeoutMilliseconds) const
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return QVFailure(QStringLiteral("no session bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(mName, mPath, mInterface, method);
    call << arguments;
    const QDBusMessage answer = bus.call(call, QDBus::Block, timeoutMilliseconds);
    if (answer.type() == QDBusMessage::ErrorMessage)
        return QVFailure(answer.errorMessage());
    if (answer.arguments().isEmpty())
        return QVariant();
    return BusDemarshal(answer.arguments().constFirst());
}

void QVBusService::Send(const QString& method, const QVariantMap& arguments) const
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(mName, mPath, mInterface, method);
    call << arguments;
    bus.call(call, QDBus::NoBlock);
}

#include "QVBusService.moc"
