#include "Platform/PowerSourceWatcher.h"

#include <memory>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>

#include "Platform/SessionBus.h"
#include "Platform/SystemInfo.h"

namespace
{

const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class UPowerClient final : public QObject
{
    Q_OBJECT

public:
    UPowerClient(QDBusConnection bus, std::function<void()> changed)
        : mBus(std::move(bus)), mOwnerWatcher(kUPower, mBus), mChanged(std::move(changed))
    {
        mOwnerWatcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        connect(&mOwnerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner)
                {
                    mOwner = owner;
                    if (!owner.isEmpty() && ReadOnBattery())
                        Announce();
                });
        mOwner = mBus.interface()->serviceOwner(kUPower).value();
        mBus.connect(kUPower, kUPowerPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(PropertiesChanged(QDBusMessage)));
        ReadOnBattery();
    }
    ~UPowerClient() override
    {
        mBus.disconnect(kUPower, kUPowerPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(PropertiesChanged(QDBusMessage)));
    }

    bool OnBattery() const { return mOnBattery; }
    void SetChanged(std::function<void()> changed) { mChanged = std::move(changed); }

public slots:
    void PropertiesChanged(const QDBusMessage& message)
    {
        // Any client of the bus can send a signal that looks like UPower's.
        if (mOwner.isEmpty() || message.service() != mOwner || message.signature() != QLatin1String("sa{sv}as"))
            return;
        const QList<QVariant> arguments = message.arguments();
        if (arguments.value(0).toString() != kUPower)
            return;
        const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.value(1));
        const auto found = changed.constFind(QStringLiteral("OnBattery"));
        if (found == changed.constEnd())
        {
            const QStringList invalidated = qdbus_cast<QStringList>(arguments.value(2));
            if (invalidated.contains(QStringLiteral("OnBattery")) && ReadOnBattery())
                Announce();
            return;
        }
        if (found->typeId() != QMetaType::Bool)
            return;
        mOnBattery = found->toBool();
        Announce();
    }

private:
    // Answers whether the property was read.
    bool ReadOnBattery()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kUPower, kUPowerPath, kProperties, QStringLiteral("Get"));
        call << kUPower << QStringLiteral("OnBattery");
        const QDBusMessage reply = mBus.call(call, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v"))
            return false;
        const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
        if (value.typeId() != QMetaType::Bool)
            return false;
        mOnBattery = value.toBool();
        return true;
    }

    void Announce()
    {
        if (mChanged)
            mChanged();
    }

    QDBusConnection mBus;
    QDBusServiceWatcher mOwnerWatcher;
    QString mOwner;
    bool mOnBattery = false;
    std::function<void()> mChanged;
};

std::unique_ptr<UPowerClient> gClient;
bool gStarted = false;

} // namespace

namespace Platform
{

bool PowerSourceWatcher::Start(std::function<void()> changed)
{
    if (gClient)
    {
        gClient->SetChanged(std::move(changed));
        return true;
    }
    if (gStarted)
        return false;
    gStarted = true;
    QDBusConnection bus = SystemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kUPower).value())
        return false;
    gClient = std::make_unique<UPowerClient>(bus, std::move(changed));
    return true;
}

void PowerSourceWatcher::Stop()
{
    gClient.reset();
    gStarted = false;
}

bool PowerSourceWatcher::RunningOnBattery()
{
    if (gClient)
        return gClient->OnBattery();
    return SystemInfo::Current().OnBattery().value_or(false);
}

} // namespace Platform

#include "PowerSourceWatcher.moc"
