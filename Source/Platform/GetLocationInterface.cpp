#include "Platform/GetLocationInterface.h"

#include <cmath>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QSet>

#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{
const QString kGeoClue = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString kClientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString kLocationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Our desktop entry's id, which GeoClue's agent shows the user and its settings allow.
const QString kDesktopId = QStringLiteral("quavrel-engine");
// GCLUE_ACCURACY_LEVEL_STREET_LEVEL.
constexpr uint kStreetLevel = 6;

std::optional<double> RealIn(const QVariantMap& properties, const QString& name)
{
    const QVariant value = properties.value(name);
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    return value.toDouble();
}
} // namespace

class GeoClueClient;

// The bus subscriptions every request needs, made once per system-bus connection and kept: the
// service's owner changes and its clients' LocationUpdated, passed to the request whose client
// path the signal comes from. Adding and dropping match rules per request cost a blocking trip
// to the bus thread each, one of them between GetClient's answer and Start.
class GeoClueSignals final : public QObject
{
    Q_OBJECT

public:
    static GeoClueSignals& For(const QDBusConnection& bus)
    {
        static GeoClueSignals* current = nullptr;
        if (!current || current->mBus.name() != bus.name())
        {
            // The bus was redirected: the old subscriptions go with their last request.
            if (current)
            {
                current->mRetired = true;
                current->DropIfUnused();
            }
            current = new GeoClueSignals(bus);
        }
        return *current;
    }

    // Passes `client`'s signals from `service` (a unique name) to it until Forget.
    void Listen(const QString& service, const QString& path, GeoClueClient* client)
    {
        if (service != mHooked)
        {
            if (!mHooked.isEmpty())
                mBus.disconnect(mHooked, QString(), kClientInterface, QStringLiteral("LocationUpdated"), this,
                                SLOT(LocationUpdated(QDBusMessage)));
            mHooked = service;
            mBus.connect(mHooked, QString(), kClientInterface, QStringLiteral("LocationUpdated"), this,
                         SLOT(LocationUpdated(QDBusMessage)));
        }
        // GeoClue gives one caller the same client for each GetClient: two requests at once share it.
        mClients.insert(path, client);
    }

    void Watch(GeoClueClient* client) { mWatching.insert(client); }

    void Forget(GeoClueClient* client)
    {
        mWatching.remove(client);
        for (auto it = mClients.begin(); it != mClients.end();)
            it = it.value() == client ? mClients.erase(it) : std::next(it);
        DropIfUnused();
    }

private slots:
    void LocationUpdated(const QDBusMessage& message);

private:
    explicit GeoClueSignals(const QDBusConnection& bus)
        : mBus(bus), mOwnerWatcher(kGeoClue, mBus, QDBusServiceWatcher::WatchForOwnerChange)
    {
        connect(&mOwnerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString& oldOwner, const QString&) { OwnerLeft(oldOwner); });
    }

    void OwnerLeft(const QString& oldOwner);

    void DropIfUnused()
    {
        if (mRetired && mWatching.isEmpty())
            deleteLater();
    }

    QDBusConnection mBus;
    QDBusServiceWatcher mOwnerWatcher;
    QString mHooked;
    QMultiHash<QString, GeoClueClient*> mClients;
    QSet<GeoClueClient*> mWatching;
    bool mRetired = false;
};

// The GeoClue side of a request: its D-Bus calls and signals, reported to the interface.
class GeoClueClient final : public QObject
{
    Q_OBJECT

public:
    explicit GeoClueClient(GetLocationInterface& owner) : mOwner(owner), mBus(SystemBus())
    {
        if (!mBus.isConnected())
        {
            Fail(QStringLiteral("the system bus is not available"));
            return;
        }
        mSignals = &GeoClueSignals::For(mBus);
        mSignals->Watch(this);
        const QDBusMessage call =
            QDBusMessage::createMethodCall(kGeoClue, kManagerPath, kManagerInterface, QStringLiteral("GetClient"));
        Watch(mBus.asyncCall(call), [this](QDBusPendingCallWatcher& answer) { ClientMade(answer); });
    }

    ~GeoClueClient() override
    {
        Stop();
        Unsubscribe();
    }

    // The service's owner went: fails a request it was serving.
    void OwnerLeft(const QString& oldOwner)
    {
        if (!mService.isEmpty() && oldOwner == mService)
            Fail(QStringLiteral("the location service stopped"));
    }

    // Stops the client (once) and ignores it from now on.
    void Stop()
    {
        if (mStopped)
            return;
        mStopped = true;
        Unsubscribe();
        if (mClientPath.isEmpty())
            return;
        if (mStarted)
            mBus.send(QDBusMessage::createMethodCall(mService, mClientPath, kClientInterface, QStringLiteral("Stop")));
    }

    // Stops and never reports to the interface again.
    void Detach()
    {
        Stop();
        mDetached = true;
    }

    void LocationUpdated(const QDBusMessage& message)
    {
        if (mStopped || message.service() != mService || message.signature() != QLatin1String("oo"))
            return;
        const QString path = qvariant_cast<QDBusObjectPath>(message.arguments().value(1)).path();
        if (path.isEmpty() || path == QLatin1String("/"))
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(mService, path, kProperties, QStringLiteral("GetAll"));
        call << kLocationInterface;
        Watch(mBus.asyncCall(call), [this](QDBusPendingCallWatcher& answer) { LocationRead(answer); });
    }

private:
    template <typename Then>
    void Watch(const QDBusPendingCall& call, Then then)
    {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, then](QDBusPendingCallWatcher* finished)
                {
                    finished->deleteLater();
                    if (!mStopped)
                        then(*finished);
                });
    }

    void Unsubscribe()
    {
        if (mSignals)
            mSignals->Forget(this);
        mSignals = nullptr;
    }

    void Fail(const QString& message)
    {
        if (mStopped)
            return;
        Stop();
        // Reported from the event loop, so the interface is never told during its own making.
        QMetaObject::invokeMethod(
            this,
            [this, message]
            {
                if (!mDetached)
                    mOwner.didFailWithError(message);
            },
            Qt::QueuedConnection);
    }

    // A D-Bus error becomes a failure; true when the answer is an error.
    bool Failed(const QDBusPendingCallWatcher& answer)
    {
        if (!answer.isError())
            return false;
        Fail(answer.error().message().isEmpty() ? answer.error().name() : answer.error().message());
        return true;
    }

    void ClientMade(QDBusPendingCallWatcher& answer)
    {
        if (Failed(answer))
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = answer;
        mClientPath = reply.value().path();
        // The unique name that answered: signals and answers from anyone else are not GeoClue's.
        mService = answer.reply().service();
        if (mClientPath.isEmpty() || mService.isEmpty())
        {
            Fail(QStringLiteral("the location service gave no client"));
            return;
        }
        mSignals->Listen(mService, mClientPath, this);
        SetProperty(QStringLiteral("DesktopId"), kDesktopId);
        SetProperty(QStringLiteral("RequestedAccuracyLevel"), QVariant::fromValue(kStreetLevel));
        mStarted = true;
        Watch(mBus.asyncCall(QDBusMessage::createMethodCall(mService, mClientPath, kClientInterface,
                                                            QStringLiteral("Start"))),
              [this](QDBusPendingCallWatcher& started) { Failed(started); });
    }

    void SetProperty(const QString& name, const QVariant& value)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(mService, mClientPath, kProperties, QStringLiteral("Set"));
        call << kClientInterface << name << QVariant::fromValue(QDBusVariant(value));
        Watch(mBus.asyncCall(call), [this](QDBusPendingCallWatcher& set) { Failed(set); });
    }

    void LocationRead(QDBusPendingCallWatcher& answer)
    {
        if (answer.isError() || answer.reply().service() != mService)
            return;
        const QDBusPendingReply<QVariantMap> reply = answer;
        const QVariantMap properties = reply.value();
        const std::optional<double> latitude = RealIn(properties, QStringLiteral("Latitude"));
        const std::optional<double> longitude = RealIn(properties, QStringLiteral("Longitude"));
        const std::optional<double> accuracy = RealIn(properties, QStringLiteral("Accuracy"));
        if (!latitude || !longitude || !accuracy || !std::isfinite(*latitude) || !std::isfinite(*longitude) ||
            std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180 || !std::isfinite(*accuracy))
            return;
        mOwner.didUpdateLocation(*latitude, *longitude, *accuracy);
    }

    GetLocationInterface& mOwner;
    QDBusConnection mBus;
    GeoClueSignals* mSignals = nullptr;
    QString mService;
    QString mClientPath;
    bool mStarted = false;
    bool mStopped = false;
    bool mDetached = false;
};

void GeoClueSignals::LocationUpdated(const QDBusMessage& message)
{
    // A request told may forget itself meanwhile.
    const QList<GeoClueClient*> listening = mClients.values(message.path());
    for (GeoClueClient* client : listening)
        if (mClients.contains(message.path(), client))
            client->LocationUpdated(message);
}

void GeoClueSignals::OwnerLeft(const QString& oldOwner)
{
    // A request told may forget itself meanwhile.
    const QSet<GeoClueClient*> watching = mWatching;
    for (GeoClueClient* client : watching)
        if (mWatching.contains(client))
            client->OwnerLeft(oldOwner);
}

GetLocationInterface::GetLocationInterface(std::function<void()> finished)
    : mManager(std::make_unique<GeoClueClient>(*this)), mFinished(std::move(finished))
{
}

GetLocationInterface::~GetLocationInterface()
{
    mFinished = nullptr;
    done();
}

void GetLocationInterface::done()
{
    const bool first = !mDone;
    mDone = true;
    stop();
    if (first && mFinished)
        mFinished();
}

void GetLocationInterface::stop()
{
    if (mManager)
        mManager->Detach();
    // Dropped later: this may be called from within one of the client's own callbacks.
    if (mManager)
        mManager.release()->deleteLater();
}

void GetLocationInterface::didUpdateLocation(double latitude, double longitude, double accuracy)
{
    ++mUpdatesSeen;
    if (mDone || accuracy < 0)
        return;
    if (accuracy <= mBestAccuracy)
    {
        mLatitude = latitude;
        mLongitude = longitude;
        mBestAccuracy = accuracy;
    }
    if (mBestAccuracy <= kDesiredAccuracy)
        done();
}

void GetLocationInterface::didFailWithError(const QString& message)
{
    if (mDone)
        return;
    mError = QStringLiteral("failed with error %1").arg(message);
    done();
}

} // namespace Platform

#include "GetLocationInterface.moc"
