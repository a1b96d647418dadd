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

QString NoAnswer()
{
    return QStringLiteral("NetworkManager did not answer");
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
    const auto profiles = NetworkManagerSavedProfiles();
    if (!profiles)
        return QVFailure(NoAnswer());
    std::vector<Saved> saved;
    for (const QMap<QString, QVariantMap>& profile : *profiles)
    {
        const QVariantMap group = profile.value(QStringLiteral("connection"));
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
