#include "Platform/SystemNotice.h"
#include "Platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace Platform
{

bool ShowSystemNotice(const QString& header, const QString& text)
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected())
        return false;
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    if (QDBusConnectionInterface* names = bus.interface())
    {
        // Activatable services count: a notification daemon is often started on demand.
        const auto registered = names->isServiceRegistered(service);
        const auto activatable = names->activatableServiceNames();
        if (!(registered.isValid() && registered.value()) &&
            !(activatable.isValid() && activatable.value().contains(service)))
            return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                      service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical: the stop level
    call << QStringLiteral("Quavrel") << uint(0) << QStringLiteral("dialog-error") << header << text << QStringList()
         << hints << int(0); // 0: never expires
    return bus.send(call);
}

} // namespace Platform
