#include "Platform/SessionBus.h"

#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QHash>
#include <QThread>

namespace Platform
{

QDBusConnection SessionBus()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Made on the main thread, the shared connection holds back what arrives until the
                       // event loop runs, and then hands over what arrives next before what it held back: the
                       // first notifications of a process would reach their observers out of order. Made on
                       // another thread, it delivers from the start, in order.
                       const QCoreApplication* application = QCoreApplication::instance();
                       if (application && application->thread() == QThread::currentThread())
                           std::thread([] { (void)QDBusConnection::sessionBus(); }).join();
                   });
    return QDBusConnection::sessionBus();
}

namespace
{
std::mutex gSystemBusMutex;
QString gSystemBusName; // empty: the system's own bus
} // namespace

QDBusConnection SystemBus()
{
    std::lock_guard lock(gSystemBusMutex);
    if (!gSystemBusName.isEmpty())
        return QDBusConnection(gSystemBusName);
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // As for the session bus: made off the main thread, it delivers in order.
                       const QCoreApplication* application = QCoreApplication::instance();
                       if (application && application->thread() == QThread::currentThread())
                           std::thread([] { (void)QDBusConnection::systemBus(); }).join();
                   });
    return QDBusConnection::systemBus();
}

void RedirectSystemBus(const QString& address)
{
    std::lock_guard lock(gSystemBusMutex);
    if (!gSystemBusName.isEmpty())
        QDBusConnection::disconnectFromBus(gSystemBusName);
    gSystemBusName.clear();
    if (address.isEmpty())
        return;
    // Each redirection gets a connection of its own name: one to an earlier address may still be
    // held by an object that has not gone yet.
    static int serial = 0;
    const QString name = QStringLiteral("com.tollmere.quavrel.system-bus.%1").arg(++serial);
    std::thread([&] { (void)QDBusConnection::connectToBus(address, name); }).join();
    gSystemBusName = name;
}

std::optional<unsigned> BusSenderUser(const QDBusConnection& connection, const QString& sender, bool* left)
{
    if (left)
        *left = false;
    QDBusConnectionInterface* bus = connection.interface();
    if (sender.isEmpty() || !bus)
        return std::nullopt;
    const QDBusReply<uint> reply = bus->serviceUid(sender);
    if (reply.isValid())
        return unsigned(reply.value());
    if (bus->isServiceRegistered(sender).value())
        return std::nullopt; // present, yet the bus would not say whose it is

    // The daemon's own user is asked once per connection: it does not change while connected.
    static std::mutex mutex;
    static QHash<QString, std::optional<unsigned>> daemonUsers;
    std::optional<unsigned> daemon;
    {
        std::lock_guard lock(mutex);
        const auto it = daemonUsers.constFind(connection.name());
        if (it != daemonUsers.constEnd())
            daemon = *it;
    }
    if (!daemon)
    {
        const QDBusReply<uint> own = bus->serviceUid(QStringLiteral("org.freedesktop.DBus"));
        if (!own.isValid())
            return std::nullopt;
        daemon = unsigned(own.value());
        std::lock_guard lock(mutex);
        daemonUsers.insert(connection.name(), daemon);
    }
    if (left)
        *left = true;
    return daemon;
}

} // namespace Platform
