#include "Platform/NetworkManager/NMNetworkLocation.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include "Platform/NetworkManager/NetworkManagerBus.h"

namespace Platform
{
namespace
{
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");

QString NoAnswer()
{
    return QStringLiteral("NetworkManager did not answer");
}

// The "connection" group of a profile's settings (a{sa{sv}}).
QVariantMap ConnectionGroup(const QVariant& reply)
{
    if (reply.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QDBusArgument argument = reply.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sa{sv}}"))
        return {};
    QMap<QString, QVariantMap> settings;
    argument >> settings;
    return settings.value(QStringLiteral("connection"));
}
} // namespace

QVResult<QString> NMNetworkLocation::PrimaryProperty(const QString& name)
{
    const auto primary = NetworkManagerObject(kNetworkManagerPath, kNetworkManager, QStringLiteral("PrimaryConnection"));
    if (!primary)
        return QString();
    const auto value = NetworkManagerProperty(*primary, kActive, name, QMetaType::QString);
    return value ? value->toString() : QString();
}

QVResult<QString> NMNetworkLocation::CurrentName()
{
    return PrimaryProperty(QStringLiteral("Id"));
}

QVResult<QString> NMNetworkLocation::CurrentIdentifier()
{
    return PrimaryProperty(QStringLiteral("Uuid"));
}

QVResult<std::vector<NetworkLocation::Saved>> NMNetworkLocation::SavedLocations()
{
    const auto reply = NetworkManagerCall(kSettingsPath, kSettings, QStringLiteral("ListConnections"), {},
                                          QStringLiteral("ao"));
    if (!reply)
        return QVFailure(NoAnswer());
    QList<QDBusObjectPath> paths;
    reply->value(0).value<QDBusArgument>() >> paths;
    std::vector<Saved> saved;
    for (const QDBusObjectPath& path : paths)
    {
        const auto settings = NetworkManagerCall(path.path(), kConnection, QStringLiteral("GetSettings"), {},
                                                 QStringLiteral("a{sa{sv}}"));
        if (!settings)
            continue;
        const QVariantMap group = ConnectionGroup(settings->value(0));
        const QVariant id = group.value(QStringLiteral("id"));
        const QVariant uuid = group.value(QStringLiteral("uuid"));
        if (id.typeId() == QMetaType::QString && uuid.typeId() == QMetaType::QString)
            saved.push_back({id.toString(), uuid.toString()});
    }
    return saved;
}

QVResult<void> NMNetworkLocation::Activate(const QString& identifier)
{
    const auto found = NetworkManagerCall(kSettingsPath, kSettings, QStringLiteral("GetConnectionByUuid"),
                                          {identifier}, QStringLiteral("o"));
    if (!found)
        return QVFailure(QStringLiteral("No network location has the identifier %1").arg(identifier));
    const QDBusObjectPath none(QStringLiteral("/"));
    if (!NetworkManagerCall(kNetworkManagerPath, kNetworkManager, QStringLiteral("ActivateConnection"),
                            {QVariant::fromValue(found->value(0).value<QDBusObjectPath>()), QVariant::fromValue(none),
                             QVariant::fromValue(none)},
                            QStringLiteral("o")))
        return QVFailure(QStringLiteral("NetworkManager did not activate %1").arg(identifier));
    return {};
}
} // namespace Platform
