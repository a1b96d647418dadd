#include "Platform/NotificationBus.h"

#include "Platform/Platform.h"
#include "Platform/SessionBus.h"

#include <mutex>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>

namespace Platform
{

namespace
{
const QString kPath = QStringLiteral("/com/tollmere/quavrel/notification");
const QString kInterface = QStringLiteral("com.tollmere.quavrel.notification");
// The member, and its signature, of names that are not member names themselves.
const QString kNamedMember = QStringLiteral("Notification");
const QString kNamedSignature = QStringLiteral("say");
const QString kMemberSignature = QStringLiteral("ay");
// A name is a few words; anything longer is refused rather than carried on every signal.
constexpr qsizetype kMaximumNameBytes = 4096;

std::mutex gNotificationBusMutex;
std::function<void(const BusNotification&)> gDeliveryHook;
std::optional<unsigned> gExpectedUser;

// The connection is made once; QDBusConnection is safe to use from any thread.
QDBusConnection& Connection()
{
    static QDBusConnection* connection = new QDBusConnection(SessionBus());
    return *connection;
}

unsigned ExpectedUser()
{
    std::lock_guard lock(gNotificationBusMutex);
    return gExpectedUser ? *gExpectedUser : unsigned(::geteuid());
}
} // namespace

// Lives on the main thread: QtDBus delivers the signals to it there.
class NotificationBusReceiver : public QObject
{
    Q_OBJECT

public:
    NotificationBusReceiver() : mWatcher(new QDBusServiceWatcher(this))
    {
        mWatcher->setConnection(Connection());
        mWatcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(mWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
            mSenderUsers.remove(service);
            mWatcher->removeWatchedService(service);
        });
    }

    // Names that are not member names share one subscription to the member "Notification",
    // and the name is checked here: QtDBus writes an arg0 match rule in Latin-1, which libdbus
    // rejects (by aborting) for any name outside ASCII.
    bool Listen(const QString& name)
    {
        if (NotificationBus::IsMemberName(name))
            return Connection().connect(QString(), kPath, kInterface, name, kMemberSignature, this,
                                        SLOT(OnSignal(QDBusMessage)));
        if (mNamed.isEmpty() && !Connection().connect(QString(), kPath, kInterface, kNamedMember, kNamedSignature,
                                                      this, SLOT(OnSignal(QDBusMessage))))
            return false;
        ++mNamed[name];
        return true;
    }

    void Unlisten(const QString& name)
    {
        if (NotificationBus::IsMemberName(name))
        {
            Connection().disconnect(QString(), kPath, kInterface, name, kMemberSignature, this,
                                    SLOT(OnSignal(QDBusMessage)));
            return;
        }
        const auto it = mNamed.find(name);
        if (it == mNamed.end())
            return;
        if (--*it == 0)
            mNamed.erase(it);
        if (mNamed.isEmpty())
            Connection().disconnect(QString(), kPath, kInterface, kNamedMember, kNamedSignature, this,
                                    SLOT(OnSignal(QDBusMessage)));
    }

    size_t CachedSenderCount() const { return size_t(mSenderUsers.size()); }

public slots:
    void OnSignal(const QDBusMessage& message)
    {
        BusNotification notification;
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == kNamedMember && message.signature() == kNamedSignature)
        {
            notification.name = arguments.at(0).toString();
            if (!mNamed.contains(notification.name))
                return;
            notification.payload = arguments.at(1).toByteArray();
        }
        else
        {
            notification.name = message.member();
            if (!arguments.isEmpty())
                notification.payload = arguments.first().toByteArray();
        }
        notification.sender = message.service();
        const std::optional<unsigned> uid = SenderUser(notification.sender, &notification.senderLeft);
        notification.fromThisUser = uid && *uid == ExpectedUser();

        std::function<void(const BusNotification&)> hook;
        {
            std::lock_guard lock(gNotificationBusMutex);
            hook = gDeliveryHook;
        }
        if (hook)
            hook(notification);
    }

private:
    // Unique names are never reused, so a cached answer stays right until the name goes away.
    std::optional<unsigned> SenderUser(const QString& sender, bool* left)
    {
        if (sender.isEmpty())
            return std::nullopt;
        auto it = mSenderUsers.constFind(sender);
        if (it != mSenderUsers.constEnd())
            return *it;
        unsigned uid;
        if (sender == Connection().baseService())
            uid = unsigned(::geteuid());
        else
        {
            const std::optional<unsigned> asked = BusSenderUser(Connection(), sender, left);
            // A sender that has left is answered for by the bus's own user, and never comes back.
            if (!asked || *left)
                return asked;
            uid = *asked;
            mWatcher->addWatchedService(sender);
        }
        mSenderUsers.insert(sender, uid);
        return uid;
    }

    QDBusServiceWatcher* mWatcher;
    QHash<QString, unsigned> mSenderUsers;
    // Observed names that travel as the text of "Notification", with their listen counts.
    QHash<QString, int> mNamed;
};

namespace
{
NotificationBusReceiver* Receiver()
{
    QV_PLATFORM_EXPECT(IsMainThread());
    static NotificationBusReceiver* receiver = new NotificationBusReceiver;
    return receiver;
}
} // namespace

NotificationBus::PostResult NotificationBus::Post(const QString& name, const QByteArray& payload)
{
    if (!CanTravel(name))
        return PostResult::InvalidName;
    QDBusConnection& connection = Connection();
    if (!connection.isConnected())
        return PostResult::NoBus;
    QDBusMessage message;
    if (IsMemberName(name))
        message = QDBusMessage::createSignal(kPath, kInterface, name);
    else
    {
        message = QDBusMessage::createSignal(kPath, kInterface, kNamedMember);
        message << name;
    }
    message << payload;
    return connection.send(message) ? PostResult::Sent : PostResult::NoBus;
}

bool NotificationBus::Listen(const QString& name)
{
    if (!CanTravel(name) || !Connection().isConnected())
        return false;
    return Receiver()->Listen(name);
}

void NotificationBus::Unlisten(const QString& name)
{
    if (!CanTravel(name) || !Connection().isConnected())
        return;
    Receiver()->Unlisten(name);
}

bool NotificationBus::IsAvailable()
{
    return Connection().isConnected();
}

bool NotificationBus::IsMemberName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || name.front().isDigit())
        return false;
    for (const QChar c : name)
    {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool NotificationBus::CanTravel(const QString& name)
{
    if (IsMemberName(name))
        return true;
    // Names with an apostrophe stay refused, as they always were: other processes of ours
    // that match on the name with an arg0 rule could not quote it.
    return !name.isEmpty() && name.isValidUtf16() && !name.contains(QChar(0)) && !name.contains(QLatin1Char('\'')) &&
           name.toUtf8().size() <= kMaximumNameBytes;
}

void NotificationBus::SetDeliveryHook(std::function<void(const BusNotification&)> hook)
{
    std::lock_guard lock(gNotificationBusMutex);
    gDeliveryHook = std::move(hook);
}

void NotificationBus::SetExpectedUserForTesting(std::optional<unsigned> uid)
{
    std::lock_guard lock(gNotificationBusMutex);
    gExpectedUser = uid;
}

size_t NotificationBus::CachedSenderCount()
{
    return Receiver()->CachedSenderCount();
}

} // namespace Platform

#include "NotificationBus.moc"
