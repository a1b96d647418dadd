#include "Platform/NetworkManager/NMWirelessNetworks.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>

#include "Platform/NetworkManager/NetworkManagerBus.h"
#include "Platform/SessionBus.h"

namespace Platform
{
namespace
{
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kDevicesPrefix = QStringLiteral("/org/freedesktop/NetworkManager/Devices/");
const QString kAccessPointsPrefix = QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/");
constexpr uint kWiFiDevice = 2;

// The Wi-Fi devices' object paths.
std::optional<QStringList> WiFiDevices()
{
    const auto reply = NetworkManagerCall(kNetworkManagerPath, kNetworkManager, QStringLiteral("GetDevices"), {},
                                          QStringLiteral("ao"));
    if (!reply)
        return std::nullopt;
    QList<QDBusObjectPath> paths;
    reply->value(0).value<QDBusArgument>() >> paths;
    QStringList devices;
    for (const QDBusObjectPath& path : paths)
    {
        const auto type = NetworkManagerProperty(path.path(), kDevice, QStringLiteral("DeviceType"), QMetaType::UInt);
        if (type && type->toUInt() == kWiFiDevice)
            devices << path.path();
    }
    return devices;
}
} // namespace

// Receives NetworkManager's signals on the main thread and passes on those from its owner.
class NMSignalReceiver final : public QObject
{
    Q_OBJECT

public:
    explicit NMSignalReceiver(std::function<void()> changed)
        : mBus(SystemBus()), mOwnerWatcher(kNetworkManager, mBus), mChanged(std::move(changed))
    {
        mOwnerWatcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        connect(&mOwnerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner)
                {
                    mOwner = owner;
                    mChanged();
                });
        if (mBus.interface())
            mOwner = mBus.interface()->serviceOwner(kNetworkManager).value();
        // Devices and access points announce their changes each on their own path.
        mBus.connect(kNetworkManager, QString(), QString(), QStringLiteral("PropertiesChanged"), this,
                     SLOT(Signal(QDBusMessage)));
        for (const char* name : {"DeviceAdded", "DeviceRemoved"})
            mBus.connect(kNetworkManager, kNetworkManagerPath, kNetworkManager, QLatin1String(name), this,
                         SLOT(Signal(QDBusMessage)));
    }
    ~NMSignalReceiver() override
    {
        mBus.disconnect(kNetworkManager, QString(), QString(), QStringLiteral("PropertiesChanged"), this,
                        SLOT(Signal(QDBusMessage)));
        for (const char* name : {"DeviceAdded", "DeviceRemoved"})
            mBus.disconnect(kNetworkManager, kNetworkManagerPath, kNetworkManager, QLatin1String(name), this,
                            SLOT(Signal(QDBusMessage)));
    }

public slots:
    void Signal(const QDBusMessage& message)
    {
        // Any client of the bus can send a signal that looks like NetworkManager's.
        if (mOwner.isEmpty() || message.service() != mOwner)
            return;
        if (message.member() == QLatin1String("PropertiesChanged") && !Relevant(message))
            return;
        mChanged();
    }

private:
    // Access points announce their signal strength all the time; only what the joined networks
    // are made of counts. Both forms of the signal are taken: the standard one (sa{sv}as) and the
    // interface's own (a{sv}).
    static bool Relevant(const QDBusMessage& message)
    {
        const QString path = message.path();
        if (!path.startsWith(kDevicesPrefix) && !path.startsWith(kAccessPointsPrefix))
            return false;
        const QList<QVariant> arguments = message.arguments();
        QVariantMap changed;
        QStringList invalidated;
        if (message.signature() == QLatin1String("sa{sv}as"))
        {
            changed = qdbus_cast<QVariantMap>(arguments.value(1));
            invalidated = qdbus_cast<QStringList>(arguments.value(2));
        }
        else if (message.signature() == QLatin1String("a{sv}"))
            changed = qdbus_cast<QVariantMap>(arguments.value(0));
        else
            return false;
        static const QStringList kParts{QStringLiteral("ActiveAccessPoint"), QStringLiteral("DeviceType"),
                                        QStringLiteral("Ssid"), QStringLiteral("HwAddress")};
        for (const QString& part : kParts)
            if (changed.contains(part) || invalidated.contains(part))
                return true;
        return false;
    }

    QDBusConnection mBus;
    QDBusServiceWatcher mOwnerWatcher;
    QString mOwner;
    std::function<void()> mChanged;
};

NMWirelessNetworks::NMWirelessNetworks() = default;
NMWirelessNetworks::~NMWirelessNetworks() = default;

QVResult<QStringList> NMWirelessNetworks::Interfaces()
{
    const auto devices = WiFiDevices();
    if (!devices)
        return QVFailure(QStringLiteral("NetworkManager did not answer"));
    return *devices;
}

QVResult<std::vector<WirelessNetworkEntry>> NMWirelessNetworks::Joined()
{
    const auto devices = WiFiDevices();
    if (!devices)
        return QVFailure(QStringLiteral("NetworkManager did not answer"));
    std::vector<WirelessNetworkEntry> joined;
    for (const QString& device : *devices)
    {
        // A device without an active access point has joined no network.
        const auto point = NetworkManagerObject(device, kWireless, QStringLiteral("ActiveAccessPoint"));
        if (!point)
            continue;
        const auto ssid = NetworkManagerProperty(*point, kAccessPoint, QStringLiteral("Ssid"), QMetaType::QByteArray);
        const QString name = ssid ? SSIDText(ssid->toByteArray()) : QString();
        const auto bssid = NetworkManagerProperty(*point, kAccessPoint, QStringLiteral("HwAddress"), QMetaType::QString);
        joined.push_back(WirelessNetworkEntry::Make(name, bssid ? bssid->toString() : QString()));
    }
    return joined;
}

int NMWirelessNetworks::Watch(std::function<void()> changed)
{
    if (!mReceiver)
        mReceiver = std::make_unique<NMSignalReceiver>([this] { Changed(); });
    mWatchers[++mNextToken] = std::move(changed);
    return mNextToken;
}

void NMWirelessNetworks::StopWatching(int token)
{
    mWatchers.erase(token);
    if (mWatchers.empty())
        mReceiver.reset();
}

void NMWirelessNetworks::Changed()
{
    const auto watchers = mWatchers;
    for (const auto& [token, changed] : watchers)
        changed();
}
QVResult<QStringList> NMWirelessNetworks::RememberedSSIDs()
{
    const auto profiles = NetworkManagerSavedProfiles();
    if (!profiles)
        return QVFailure(QStringLiteral("NetworkManager did not answer"));
    QStringList names;
    for (const QMap<QString, QVariantMap>& profile : *profiles)
    {
        const QVariant ssid = profile.value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid"));
        if (ssid.typeId() != QMetaType::QByteArray || ssid.toByteArray().isEmpty())
            continue;
        names << SSIDText(ssid.toByteArray());
    }
    return names;
}
} // namespace Platform

#include "NMWirelessNetworks.moc"
