#include "Platform/DesktopNotifications.h"

#include <deque>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QVariantMap>

#include "Platform/Platform.h"
#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// A server being started on demand may take a moment to answer; one that never answers must not
// hold notifications for long.
constexpr int kCapabilitiesTimeoutMilliseconds = 10000;
// Notifications made while the capabilities are asked for; beyond this the oldest are only logged.
constexpr size_t kMostWaiting = 64;

QDBusMessage NotifyMessage(const DesktopNotification& notification, const QStringList& capabilities)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!notification.soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notification.soundName);
    if (notification.urgency)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(*notification.urgency)));
    // No replacement (id 0) and no actions: nothing waits for the user's answer.
    call << QStringLiteral("Quavrel") << uint(0)
         << (notification.icon.isEmpty() ? DesktopNotifications::ProductIcon() : notification.icon)
         << notification.summary << DesktopNotifications::BodyForServer(notification.body, capabilities)
         << QStringList() << hints << int(notification.expireTimeout);
    return call;
}

bool& ReportedNotAvailable()
{
    static bool reported = false;
    return reported;
}

void LogNotShown(const QString& summary, const QString& body)
{
    if (bool& reported = ReportedNotAvailable(); !reported)
    {
        reported = true;
        Log("always", QStringLiteral("Desktop notifications are not available on this system"));
    }
    Log("UserNotifications", summary + QStringLiteral(": ") + body);
}

// The one client of the service, on the main thread.
class NotificationClient : public QObject
{
    Q_OBJECT

public:
    static NotificationClient& Get()
    {
        static NotificationClient* const client = new NotificationClient;
        return *client;
    }

    void ResetForTesting() { Forget(); }

    // Known capabilities, for a notice sent before the main loop runs; empty while unknown.
    const QStringList& KnownCapabilities() const { return mCapabilities; }

    void Notify(const DesktopNotification& notification)
    {
        QDBusConnection bus = SessionBus();
        if (!bus.isConnected())
        {
            LogNotShown(notification.summary, notification.body);
            return;
        }
        WatchOwner(bus);
        if (mState == State::Known)
        {
            Send(bus, notification);
            return;
        }
        if (mWaiting.size() >= kMostWaiting)
        {
            LogNotShown(mWaiting.front().summary, mWaiting.front().body);
            mWaiting.pop_front();
        }
        mWaiting.push_back(notification);
        if (mState == State::Unknown)
            Ask(bus);
    }

public slots:
    void NotifyAnswered(uint id) { Log("UserNotifications", QStringLiteral("Notification %1 shown").arg(id)); }

    void NotifyFailed(const QDBusError& error, const QDBusMessage& sent)
    {
        const QVariantList arguments = sent.arguments();
        Log("UserNotifications", QStringLiteral("Notify failed: %1").arg(error.message()));
        LogNotShown(arguments.value(3).toString(), arguments.value(4).toString());
        if (error.type() == QDBusError::ServiceUnknown)
            OwnerChanged();
    }

private:
    void CapabilitiesArrived(const QStringList& capabilities)
    {
        if (mAskedGeneration != mGeneration)
        {
            // The name changed owner while we asked: the answer was the previous server's.
            QDBusConnection bus = SessionBus();
            Ask(bus);
            return;
        }
        mCapabilities = capabilities;
        mState = State::Known;
        Log("UserNotifications", QStringLiteral("Notification server capabilities: ") + capabilities.join(u' '));
        Flush();
    }

    void CapabilitiesFailed(const QDBusError& error)
    {
        switch (error.type())
        {
        case QDBusError::ServiceUnknown:
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
        case QDBusError::Disconnected:
        case QDBusError::NoServer:
        {
            // No server, or one that does not answer: what waited is not shown. The next
            // notification asks again, as a server may have started by then.
            mState = State::Unknown;
            std::deque<DesktopNotification> waiting;
            waiting.swap(mWaiting);
            for (const DesktopNotification& notification : waiting)
                LogNotShown(notification.summary, notification.body);
            return;
        }
        default:
            // A server that cannot tell its capabilities claims none.
            CapabilitiesArrived(QStringList());
        }
    }

    enum class State
    {
        Unknown,
        Asking,
        Known,
    };

    void WatchOwner(QDBusConnection& bus)
    {
        if (mWatching)
            return;
        mWatching = true;
        // Adding the bus match waits for QtDBus's own thread, so it happens on the loop's next
        // turn, not inside the first notification; the capabilities' answer comes later still.
        RunOnMainThread([this, bus] {
            auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { OwnerChanged(); });
        });
    }

    void Forget()
    {
        ++mAsks; // answers to earlier asks are ignored
        mWaiting.clear();
        OwnerChanged();
        mState = State::Unknown;
    }

    void OwnerChanged()
    {
        ++mGeneration;
        mCapabilities.clear();
        if (mState == State::Known)
            mState = State::Unknown;
    }

    void Ask(QDBusConnection& bus)
    {
        mState = State::Asking;
        mAskedGeneration = mGeneration;
        const uint64_t ask = ++mAsks;
        const QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCapabilitiesTimeoutMilliseconds), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ask](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            // Only the latest ask counts: an earlier one's failure must not drop what waits now.
            if (ask != mAsks)
                return;
            const QDBusPendingReply<QStringList> reply = *answered;
            if (reply.isError())
                CapabilitiesFailed(reply.error());
            else
                CapabilitiesArrived(reply.value());
        });
    }

    void Flush()
    {
        QDBusConnection bus = SessionBus();
        std::deque<DesktopNotification> waiting;
        waiting.swap(mWaiting);
        for (const DesktopNotification& notification : waiting)
            Send(bus, notification);
    }

    void Send(QDBusConnection& bus, const DesktopNotification& notification)
    {
        if (!bus.callWithCallback(NotifyMessage(notification, mCapabilities), this, SLOT(NotifyAnswered(uint)),
                                  SLOT(NotifyFailed(QDBusError, QDBusMessage))))
            LogNotShown(notification.summary, notification.body);
    }

    State mState = State::Unknown;
    QStringList mCapabilities;
    std::deque<DesktopNotification> mWaiting;
    bool mWatching = false;
    // Counts the owners the name has had, so an answer from a previous owner is recognised.
    uint64_t mGeneration = 0;
    uint64_t mAskedGeneration = 0;
    uint64_t mAsks = 0;
};
} // namespace

void DesktopNotifications::Notify(const DesktopNotification& notification)
{
    if (!IsMainThread())
    {
        RunOnMainThread([notification] { NotificationClient::Get().Notify(notification); });
        return;
    }
    NotificationClient::Get().Notify(notification);
}

QString DesktopNotifications::BodyForServer(const QString& body, const QStringList& capabilities)
{
    if (!capabilities.contains(QStringLiteral("body-markup")))
        return body;
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body)
    {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void DesktopNotifications::ResetForTesting()
{
    ReportedNotAvailable() = false;
    NotificationClient::Get().ResetForTesting();
}

QString DesktopNotifications::ProductIcon()
{
    static const QString icon = [] {
        const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../share/icons/hicolor/64x64/apps/quavrel.png"));
        return QFileInfo(file).isFile() ? file : QStringLiteral("quavrel");
    }();
    return icon;
}

bool ShowSystemNotice(const QString& header, const QString& text)
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected())
        return false;
    if (QDBusConnectionInterface* names = bus.interface())
    {
        // Activatable services count: a notification daemon is often started on demand.
        const auto registered = names->isServiceRegistered(kService);
        const auto activatable = names->activatableServiceNames();
        if (!(registered.isValid() && registered.value()) &&
            !(activatable.isValid() && activatable.value().contains(kService)))
            return false;
    }
    DesktopNotification notice{header, text};
    notice.urgency = 2; // critical: the stop level
    notice.expireTimeout = 0;
    notice.icon = QStringLiteral("dialog-error");
    // Sent at once, without the capabilities (the main loop may never run to read them): the text
    // is escaped only when they are already known.
    const QStringList capabilities =
        IsMainThread() ? NotificationClient::Get().KnownCapabilities() : QStringList();
    return bus.send(NotifyMessage(notice, capabilities));
}

} // namespace Platform

#include "DesktopNotifications.moc"
