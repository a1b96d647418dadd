#include "Platform/NetworkManager/NetworkManagerBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "Platform/SessionBus.h"

namespace Platform
{
namespace
{
constexpr int kReplyTimeMs = 2000;
} // namespace

bool NetworkManagerAnswers()
{
    QDBusConnection bus = SystemBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kNetworkManager).value();
}

std::optional<QVariantList> NetworkManagerCall(const QString& path, const QString& interface, const QString& method,
                                               const QVariantList& arguments, const QString& signature)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kNetworkManager, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = SystemBus().call(call, QDBus::Block, kReplyTimeMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != signature)
        return std::nullopt;
    return reply.arguments();
}

std::optional<QVariant> NetworkManagerProperty(const QString& path, const QString& interface, const QString& name,
                                               int type)
{
    const auto reply = NetworkManagerCall(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                          QStringLiteral("Get"), {interface, name}, QStringLiteral("v"));
    if (!reply)
        return std::nullopt;
    const QVariant value = qvariant_cast<QDBusVariant>(reply->value(0)).variant();
    if (value.typeId() != type)
        return std::nullopt;
    return value;
}

std::optional<QString> NetworkManagerObject(const QString& path, const QString& interface, const QString& name)
{
    const auto value = NetworkManagerProperty(path, interface, name, qMetaTypeId<QDBusObjectPath>());
    if (!value)
        return std::nullopt;
    const QString object = value->value<QDBusObjectPath>().path();
    if (object.isEmpty() || object == QLatin1String("/"))
        return std::nullopt;
    return object;
}

QString SSIDText(const QByteArray& ssid)
{
    QByteArray bytes = ssid.left(32);
    bytes.replace('\0', QByteArray());
    return QString::fromUtf8(bytes);
}
std::optional<std::vector<QMap<QString, QVariantMap>>> NetworkManagerSavedProfiles()
{
    static const QString settingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
    static const QString settingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
    static const QString connectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
    constexpr qsizetype kMaximumProfiles = 1000;
    const auto reply = NetworkManagerCall(settingsPath, settingsInterface, QStringLiteral("ListConnections"), {},
                                          QStringLiteral("ao"));
    if (!reply)
        return std::nullopt;
    QList<QDBusObjectPath> paths;
    reply->value(0).value<QDBusArgument>() >> paths;
    std::vector<QMap<QString, QVariantMap>> profiles;
    for (const QDBusObjectPath& path : paths.mid(0, kMaximumProfiles))
    {
        const auto settings = NetworkManagerCall(path.path(), connectionInterface, QStringLiteral("GetSettings"), {},
                                                 QStringLiteral("a{sa{sv}}"));
        if (!settings || settings->value(0).userType() != qMetaTypeId<QDBusArgument>())
            continue;
        const QDBusArgument argument = settings->value(0).value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a{sa{sv}}"))
            continue;
        QMap<QString, QVariantMap> groups;
        argument >> groups;
        profiles.push_back(std::move(groups));
    }
    return profiles;
}
} // namespace Platform
