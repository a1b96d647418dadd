#include "Platform/SessionLockWatcher.h"

#include <memory>

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>

#include "Platform/SessionBus.h"

namespace
{

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QString OwnSessionPath(QDBusConnection& bus)
{
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call;
    if (!id.isEmpty())
    {
        call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, QStringLiteral("GetSession"));
        call << id;
    }
    else
    {
        call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, QStringLiteral("GetSessionByPID"));
        call << uint(getpid());
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("o"))
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
}

class SessionClient final : public QObject
{
    Q_OBJECT

public:
    SessionClient(QDBusConnection system, QString sessionPath, std::function<void(Platform::SessionLockWatcher::Event)> changed)
        : mSystem(std::move(system)), mSessionBus(Platform::SessionBus()), mSessionPath(std::move(sessionPath)),
          mLogindWatcher(kLogind, mSystem), mChanged(std::move(changed))
    {
        mLogindWatcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        connect(&mLogindWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) { mLogindOwner = owner; });
        mLogindOwner = mSystem.interface()->serviceOwner(kLogind).value();
        mSystem.connect(kLogind, mSessionPath, kSession, QStringLiteral("Lock"), this, SLOT(Lock(QDBusMessage)));
        mSystem.connect(kLogind, mSessionPath, kSession, QStringLiteral("Unlock"), this, SLOT(Unlock(QDBusMessage)));
        mSystem.connect(kLogind, mSessionPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(SessionPropertiesChanged(QDBusMessage)));
        if (mSessionBus.isConnected() && mSessionBus.interface())
        {
            mScreenSaverWatcher = std::make_unique<QDBusServiceWatcher>(kScreenSaver, mSessionBus);
            mScreenSaverWatcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
            connect(mScreenSaverWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                    [this](const QString&, const QString&, const QString& owner)
                    {
                        mScreenSaverOwner = owner;
                        if (owner.isEmpty())
                            mScreenSaverActive = false;
                    });
            mScreenSaverOwner = mSessionBus.interface()->serviceOwner(kScreenSaver).value();
            mSessionBus.connect(kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("ActiveChanged"), this,
                                SLOT(ActiveChanged(QDBusMessage)));
        }
    }
    ~SessionClient() override
    {
        mSystem.disconnect(kLogind, mSessionPath, kSession, QStringLiteral("Lock"), this, SLOT(Lock(QDBusMessage)));
        mSystem.disconnect(kLogind, mSessionPath, kSession, QStringLiteral("Unlock"), this,
                           SLOT(Unlock(QDBusMessage)));
        mSystem.disconnect(kLogind, mSessionPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                           SLOT(SessionPropertiesChanged(QDBusMessage)));
        if (mScreenSaverWatcher)
            mSessionBus.disconnect(kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("ActiveChanged"),
                                   this, SLOT(ActiveChanged(QDBusMessage)));
    }

    void SetChanged(std::function<void(Platform::SessionLockWatcher::Event)> changed) { mChanged = std::move(changed); }

public slots:
    void Lock(const QDBusMessage& message)
    {
        if (FromLogind(message, ""))
            Tell(Platform::SessionLockWatcher::Event::Locked);
    }
    void Unlock(const QDBusMessage& message)
    {
        if (FromLogind(message, ""))
            Unlocked();
    }
    void SessionPropertiesChanged(const QDBusMessage& message)
    {
        if (!FromLogind(message, "sa{sv}as") || message.arguments().value(0).toString() != kSession)
            return;
        const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().value(1));
        if (const QVariant hint = changed.value(QStringLiteral("LockedHint")); hint.typeId() == QMetaType::Bool)
        {
            if (hint.toBool())
                Tell(Platform::SessionLockWatcher::Event::Locked);
            else
                Unlocked();
        }
        if (const QVariant active = changed.value(QStringLiteral("Active")); active.typeId() == QMetaType::Bool)
        {
            if (!active.toBool())
                Tell(Platform::SessionLockWatcher::Event::Locked);
            else
                Unlocked();
        }
    }
    void ActiveChanged(const QDBusMessage& message)
    {
        // Any client of the session bus can send a signal that looks like the screen saver's.
        if (mScreenSaverOwner.isEmpty() || message.service() != mScreenSaverOwner ||
            message.signature() != QLatin1String("b"))
            return;
        mScreenSaverActive = message.arguments().value(0).toBool();
        if (mScreenSaverActive)
            Tell(Platform::SessionLockWatcher::Event::ScreenSaverStarted);
    }

private:
    bool FromLogind(const QDBusMessage& message, const char* signature) const
    {
        return !mLogindOwner.isEmpty() && message.service() == mLogindOwner &&
               message.signature() == QLatin1String(signature);
    }
    void Unlocked()
    {
        // The screen saver still showing means the user is not back yet.
        if (!mScreenSaverActive)
            Tell(Platform::SessionLockWatcher::Event::Unlocked);
    }
    void Tell(Platform::SessionLockWatcher::Event event)
    {
        if (mChanged)
        {
            const auto changed = mChanged;
            changed(event);
        }
    }

    QDBusConnection mSystem;
    QDBusConnection mSessionBus;
    QString mSessionPath;
    QDBusServiceWatcher mLogindWatcher;
    std::unique_ptr<QDBusServiceWatcher> mScreenSaverWatcher;
    QString mLogindOwner;
    QString mScreenSaverOwner;
    bool mScreenSaverActive = false;
    std::function<void(Platform::SessionLockWatcher::Event)> mChanged;
};

std::unique_ptr<SessionClient> gClient;
bool gStarted = false;

} // namespace

namespace Platform
{

bool SessionLockWatcher::Start(std::function<void(Event)> changed)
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
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kLogind).value())
        return false;
    const QString path = OwnSessionPath(bus);
    if (path.isEmpty())
        return false;
    gClient = std::make_unique<SessionClient>(bus, path, std::move(changed));
    return true;
}

void SessionLockWatcher::Stop()
{
    gClient.reset();
    gStarted = false;
}

} // namespace Platform

#include "SessionLockWatcher.moc"
