#include "MFramework/SystemPowerWatcher.h"

#include <memory>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>

#include "Platform/SessionBus.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

std::function<bool()>& AnySleepTriggersHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool AnySleepTriggers()
{
    return AnySleepTriggersHook() && AnySleepTriggersHook()();
}

// Receives logind's signals on the main thread and keeps the lock.
class LogindClient final : public QObject
{
    Q_OBJECT

public:
    explicit LogindClient(QDBusConnection bus) : mBus(std::move(bus)), mOwnerWatcher(kLogind, mBus)
    {
        mOwnerWatcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        connect(&mOwnerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &LogindClient::OwnerChanged);
        mOwner = mBus.interface()->serviceOwner(kLogind).value();
        mBus.connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(PrepareForSleep(QDBusMessage)));
        TakeLock();
    }
    ~LogindClient() override
    {
        mBus.disconnect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(PrepareForSleep(QDBusMessage)));
    }

    bool Holding() const { return mLock.isValid(); }
    bool mDeferringAllowPowerChange = false;

    void ReleaseLock() { mLock = QDBusUnixFileDescriptor(); }

    void TakeLock()
    {
        if (mLock.isValid() || mTaking)
            return;
        mTaking = true;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep") << QCoreApplication::applicationName()
             << QStringLiteral("Macros triggered by sleep run first") << QStringLiteral("delay");
        auto* watcher = new QDBusPendingCallWatcher(mBus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* done)
                {
                    mTaking = false;
                    const QDBusMessage reply = done->reply();
                    done->deleteLater();
                    // Only a file descriptor from logind itself is a lock.
                    if (reply.type() != QDBusMessage::ReplyMessage ||
                        reply.signature() != QLatin1String("h") || reply.service() != mOwner)
                    {
                        QVLog("always", "Sleep inhibitor lock refused: %@",
                              reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage()
                                                                         : reply.signature());
                        return;
                    }
                    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
                    if (!fd.isValid())
                        return;
                    mLock = fd;
                    QVLog("SystemPower", "%@", "Sleep inhibitor lock taken");
                });
    }

public slots:
    void PrepareForSleep(const QDBusMessage& message)
    {
        // Anyone on the bus can send a signal that looks like logind's.
        if (message.service() != mOwner || mOwner.isEmpty() || message.signature() != QLatin1String("b"))
        {
            QVLog("SystemPower", "PrepareForSleep from %@ ignored", message.service());
            return;
        }
        const bool sleeping = message.arguments().value(0).toBool();
        QVLog("SystemPower", "PrepareForSleep %@", sleeping);
        if (sleeping)
        {
            QVLog("SystemPower", "%@", "System Power Will Sleep");
            if (AnySleepTriggers())
            {
                QVLog("SystemPower", "%@", "System Power Deferring Allow Power Change");
                mDeferringAllowPowerChange = true;
            }
            else
            {
                QVLog("SystemPower", "%@", "System Power Allow Power Change");
                ReleaseLock();
                mDeferringAllowPowerChange = false;
            }
            XNotificationCenter::PostNotification(QStringLiteral("QV_SystemPowerSleep"));
        }
        else
        {
            QVLog("SystemPower", "%@", "System Power Wake Up");
            XNotificationCenter::PostNotification(QStringLiteral("QV_SystemPowerWake"));
            mDeferringAllowPowerChange = false;
            TakeLock();
        }
    }

private:
    void OwnerChanged(const QString&, const QString&, const QString& newOwner)
    {
        // A lock taken from an earlier logind means nothing to the new one.
        mOwner = newOwner;
        ReleaseLock();
        mDeferringAllowPowerChange = false;
        if (!newOwner.isEmpty())
            TakeLock();
    }

    QDBusConnection mBus;
    QDBusServiceWatcher mOwnerWatcher;
    QString mOwner;
    QDBusUnixFileDescriptor mLock;
    bool mTaking = false;
};

std::unique_ptr<LogindClient> gClient;
} // namespace

void SystemPowerWatcher::Start()
{
    QVAssertMainThread();
    if (gClient)
    {
        QVAssertFailed("!gRootPort");
        return;
    }
    QDBusConnection bus = Platform::SystemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kLogind).value())
    {
        QVLog("SystemPower", "%@", "Register for System Power Events Failed");
        QVLog("always", "%@", "Sleep and wake notifications are not available on this system");
        return;
    }
    gClient = std::make_unique<LogindClient>(bus);
}

void SystemPowerWatcher::Stop()
{
    if (!gClient)
    {
        QVAssertFailed("gRootPort");
        return;
    }
    gClient.reset();
}

void SystemPowerWatcher::ExecutionAllFinished()
{
    if (!gClient || !gClient->mDeferringAllowPowerChange)
        return;
    QVLog("SystemPower", "%@", "System Power Finished Deferring, Allowing Power Change");
    gClient->ReleaseLock();
    gClient->mDeferringAllowPowerChange = false;
}

void SystemPowerWatcher::SetAnySleepTriggersHook(std::function<bool()> hook)
{
    AnySleepTriggersHook() = std::move(hook);
}

bool SystemPowerWatcher::IsHoldingSleepLock()
{
    return gClient && gClient->Holding();
}

bool SystemPowerWatcher::IsRegistered()
{
    return gClient != nullptr;
}

#include "SystemPowerWatcher.moc"
