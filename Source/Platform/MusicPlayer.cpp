#include "Platform/MusicPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QRegularExpression>

#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{

constexpr int kTimeoutMilliseconds = 2000;

std::shared_ptr<MusicPlayer>& InstalledMusicPlayer()
{
    static std::shared_ptr<MusicPlayer> player = std::make_shared<MusicPlayer>();
    return player;
}

QString PlayerName()
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected() || !bus.interface())
        return QString();
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return QString();
    for (const QString& name : names.value())
        if (name.startsWith(QLatin1String("org.mpris.MediaPlayer2.")))
            return name;
    return QString();
}

std::optional<QVariant> PlayerProperty(const QString& property)
{
    const QString name = PlayerName();
    if (name.isEmpty())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << property;
    const QDBusMessage reply = SessionBus().call(call, QDBus::Block, kTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
}

} // namespace

bool MusicPlayer::IsRunning()
{
    return !PlayerName().isEmpty();
}

std::optional<QString> MusicPlayer::PlaybackStatus()
{
    const auto value = PlayerProperty(QStringLiteral("PlaybackStatus"));
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

std::optional<QVariantMap> MusicPlayer::Metadata()
{
    const auto value = PlayerProperty(QStringLiteral("Metadata"));
    if (!value || !value->canConvert<QDBusArgument>())
        return std::nullopt;
    QVariantMap metadata;
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType)
        return std::nullopt;
    argument >> metadata;
    // Nested values (lists of artists) arrive as D-Bus arguments too.
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        if (it->canConvert<QDBusArgument>())
        {
            const QDBusArgument nested = it->value<QDBusArgument>();
            if (nested.currentType() == QDBusArgument::ArrayType)
            {
                QStringList list;
                nested >> list;
                *it = list;
            }
        }
    return metadata;
}

// Named, so that its helpers stay apart from other files' in a unity build.
namespace MusicPlayerControlSteps
{

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPlaylistsInterface = QStringLiteral("org.mpris.MediaPlayer2.Playlists");
const QString kTrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
// Lists a player gives (playlists, tracks) are read no further than this.
constexpr int kMaxListEntries = 10000;

using Result = MediaControlResult;
using Status = MediaControlResult::Status;

// One command on its way: the owner it goes to and whom to tell.
struct ControlRun
{
    MediaControl control;
    MusicPlayer::ControlDone done;
    QString busName;
    QString owner;
    bool restarted = false;
    bool told = false;

    void Finish(Status status, const QString& detail = QString())
    {
        if (told)
            return;
        told = true;
        done(Result{status, detail});
    }
};
using Run = std::shared_ptr<ControlRun>;

// Sends `call` and hands its reply (an error reply when none came in time) to `next`, later, on
// the main thread.
void Send(const QDBusMessage& call, std::function<void(const QDBusMessage&)> next)
{
    const QDBusPendingCall pending = SessionBus().asyncCall(call, kTimeoutMilliseconds);
    auto* watcher = new QDBusPendingCallWatcher(pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, next = std::move(next)]
                     {
                         watcher->deleteLater();
                         next(watcher->reply());
                     });
}

QString ErrorText(const QDBusMessage& reply)
{
    return reply.errorMessage().isEmpty()
               ? reply.errorName()
               : QStringLiteral("%1 (%2)").arg(reply.errorMessage(), reply.errorName());
}

bool IsReply(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

QDBusMessage PlayerCall(const Run& run, const QString& interface, const QString& method,
                        const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(run->owner, kPath, interface, method);
    call.setArguments(arguments);
    return call;
}

QDBusMessage PropertyGet(const Run& run, const QString& interface, const QString& property)
{
    return PlayerCall(run, kProperties, QStringLiteral("Get"), {interface, property});
}

// The command again, from its first step, on whoever owns the player's name now.
void Restart(const Run& run);

// Sends a step of the command to the player. An owner that has left since it was looked up (a
// player that quit, or quit and started again) is forgotten and the command starts again once.
void PlayerSend(const Run& run, const QDBusMessage& call, std::function<void(const QDBusMessage&)> next)
{
    Send(call,
         [run, next = std::move(next)](const QDBusMessage& reply)
         {
             if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
                 !run->restarted)
             {
                 run->restarted = true;
                 return Restart(run);
             }
             next(reply);
         });
}

// A method call whose reply ends the command.
void Last(const Run& run, const QDBusMessage& call)
{
    PlayerSend(run, call,
               [run](const QDBusMessage& reply)
               {
                   if (IsReply(reply))
                       run->Finish(Status::Done);
                   // The owner left after it was looked up.
                   else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
                       run->Finish(Status::NoPlayer);
                   else
                       run->Finish(Status::PlayerError, ErrorText(reply));
               });
}

// The value inside a Properties.Get reply; invalid for anything else.
QVariant GotValue(const QDBusMessage& reply)
{
    if (!IsReply(reply) || reply.arguments().size() != 1 ||
        reply.arguments().front().userType() != qMetaTypeId<QDBusVariant>())
        return QVariant();
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
}

// An "ao" value, at most kMaxListEntries of it; nullopt for anything else.
std::optional<QList<QDBusObjectPath>> ObjectPaths(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("ao"))
        return std::nullopt;
    QList<QDBusObjectPath> paths;
    argument.beginArray();
    while (!argument.atEnd())
    {
        QDBusObjectPath path;
        argument >> path;
        if (paths.size() < kMaxListEntries)
            paths.append(path);
    }
    argument.endArray();
    return paths;
}

void SetVolume(const Run& run, double volume)
{
    Last(run,
         PlayerCall(run, kProperties, QStringLiteral("Set"),
                    {kPlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(volume))}));
}

void Seek(const Run& run, double seconds)
{
    Last(run,
         PlayerCall(run, kPlayerInterface, QStringLiteral("Seek"), {qlonglong(std::llround(seconds * 1e6))}));
}

// Players name the frame rate in their metadata, where they give it at all, under one of these
// keys (the metadata list has no standard one).
std::optional<double> FrameRate(const QVariant& metadata)
{
    if (metadata.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = metadata.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return std::nullopt;
    QVariantMap map;
    argument >> map;
    for (const char* key : {"xesam:frameRate", "mpris:frameRate"})
    {
        const QVariant rate = map.value(QLatin1String(key));
        bool ok = false;
        const double value = rate.typeId() == QMetaType::Double || rate.typeId() == QMetaType::Int ||
                                     rate.typeId() == QMetaType::UInt ||
                                     rate.typeId() == QMetaType::LongLong ||
                                     rate.typeId() == QMetaType::ULongLong
                                 ? rate.toDouble(&ok)
                                 : 0;
        if (ok && std::isfinite(value) && value > 0)
            return value;
    }
    return std::nullopt;
}

void PlayPlaylist(const Run& run)
{
    // The interface's orderings say both whether it is there and how to ask for the list.
    PlayerSend(
        run, PropertyGet(run, kPlaylistsInterface, QStringLiteral("Orderings")),
        [run](const QDBusMessage& reply)
        {
            const QVariant orderings = GotValue(reply);
            QStringList offered;
            if (orderings.typeId() == QMetaType::QStringList)
                offered = orderings.toStringList();
            else if (orderings.userType() == qMetaTypeId<QDBusArgument>() &&
                     orderings.value<QDBusArgument>().currentSignature() == QLatin1String("as"))
                orderings.value<QDBusArgument>() >> offered;
            if (offered.isEmpty())
                return run->Finish(Status::NotAvailable, QStringLiteral("the player offers no playlists"));
            const QString order = offered.contains(QStringLiteral("UserDefined"))
                                      ? QStringLiteral("UserDefined")
                                      : offered.front();
            PlayerSend(
                run,
                PlayerCall(run, kPlaylistsInterface, QStringLiteral("GetPlaylists"),
                           {uint(0), uint(kMaxListEntries), order, false}),
                [run](const QDBusMessage& listed)
                {
                    if (!IsReply(listed))
                        return run->Finish(Status::PlayerError, ErrorText(listed));
                    if (listed.arguments().size() != 1 ||
                        listed.arguments().front().userType() != qMetaTypeId<QDBusArgument>())
                        return run->Finish(Status::PlayerError, QStringLiteral("the playlists are no list"));
                    const QDBusArgument argument = listed.arguments().front().value<QDBusArgument>();
                    if (argument.currentSignature() != QLatin1String("a(oss)"))
                        return run->Finish(Status::PlayerError, QStringLiteral("the playlists are no list"));
                    std::optional<QDBusObjectPath> found;
                    argument.beginArray();
                    for (int read = 0; !argument.atEnd(); ++read)
                    {
                        QDBusObjectPath path;
                        QString name;
                        QString icon;
                        argument.beginStructure();
                        argument >> path >> name >> icon;
                        argument.endStructure();
                        if (!found && read < kMaxListEntries && name == run->control.name)
                            found = path;
                    }
                    argument.endArray();
                    if (!found)
                        return run->Finish(Status::PlayerError,
                                           QStringLiteral("the player has no such playlist"));
                    Last(run, PlayerCall(run, kPlaylistsInterface, QStringLiteral("ActivatePlaylist"),
                                         {QVariant::fromValue(*found)}));
                });
        });
}

void PlayTrack(const Run& run)
{
    PlayerSend(
        run, PropertyGet(run, kRootInterface, QStringLiteral("HasTrackList")),
        [run](const QDBusMessage& reply)
        {
            const QVariant has = GotValue(reply);
            if (has.typeId() != QMetaType::Bool || !has.toBool())
                return run->Finish(Status::NotAvailable, QStringLiteral("the player has no track list"));
            PlayerSend(
                run, PropertyGet(run, kTrackListInterface, QStringLiteral("Tracks")),
                [run](const QDBusMessage& tracksReply)
                {
                    const std::optional<QList<QDBusObjectPath>> tracks = ObjectPaths(GotValue(tracksReply));
                    if (!tracks)
                        return run->Finish(Status::NotAvailable,
                                           QStringLiteral("the player has no track list"));
                    PlayerSend(
                        run,
                        PlayerCall(run, kTrackListInterface, QStringLiteral("GetTracksMetadata"),
                                   {QVariant::fromValue(*tracks)}),
                        [run](const QDBusMessage& metadataReply)
                        {
                            if (!IsReply(metadataReply))
                                return run->Finish(Status::PlayerError, ErrorText(metadataReply));
                            if (metadataReply.arguments().size() != 1 ||
                                metadataReply.arguments().front().userType() != qMetaTypeId<QDBusArgument>())
                                return run->Finish(Status::PlayerError,
                                                   QStringLiteral("the tracks are no list"));
                            const QDBusArgument argument =
                                metadataReply.arguments().front().value<QDBusArgument>();
                            if (argument.currentSignature() != QLatin1String("aa{sv}"))
                                return run->Finish(Status::PlayerError,
                                                   QStringLiteral("the tracks are no list"));
                            std::optional<QDBusObjectPath> found;
                            argument.beginArray();
                            for (int read = 0; !argument.atEnd(); ++read)
                            {
                                QVariantMap track;
                                argument >> track;
                                if (found || read >= kMaxListEntries)
                                    continue;
                                const QVariant title = track.value(QStringLiteral("xesam:title"));
                                const QVariant id = track.value(QStringLiteral("mpris:trackid"));
                                if (title.typeId() == QMetaType::QString &&
                                    title.toString() == run->control.name &&
                                    id.userType() == qMetaTypeId<QDBusObjectPath>())
                                    found = id.value<QDBusObjectPath>();
                            }
                            argument.endArray();
                            if (!found)
                                return run->Finish(Status::PlayerError,
                                                   QStringLiteral("the player has no such track"));
                            PlayerSend(run,
                                       PlayerCall(run, kTrackListInterface, QStringLiteral("GoTo"),
                                                  {QVariant::fromValue(*found)}),
                                       [run](const QDBusMessage& went)
                                       {
                                           if (!IsReply(went))
                                               return run->Finish(Status::PlayerError, ErrorText(went));
                                           Last(run,
                                                PlayerCall(run, kPlayerInterface, QStringLiteral("Play")));
                                       });
                        });
                });
        });
}

// With the owner known: the command's own steps.
void SendCommand(const Run& run)
{
    using Kind = MediaControl::Kind;
    const auto method = [&](const char* name)
    { Last(run, PlayerCall(run, kPlayerInterface, QLatin1String(name))); };
    switch (run->control.kind)
    {
    case Kind::PlayPause:
        return method("PlayPause");
    case Kind::Play:
        return method("Play");
    case Kind::Pause:
        return method("Pause");
    case Kind::Stop:
        return method("Stop");
    case Kind::Next:
        return method("Next");
    case Kind::Previous:
        return method("Previous");
    case Kind::Seek:
        return Seek(run, run->control.number);
    case Kind::SetVolume:
        return SetVolume(run, std::clamp(run->control.number, 0.0, 1.0));
    case Kind::PlayOrPause:
        return PlayerSend(
            run, PropertyGet(run, kPlayerInterface, QStringLiteral("PlaybackStatus")),
            [run](const QDBusMessage& reply)
            {
                const QVariant status = GotValue(reply);
                const bool playing = status.typeId() == QMetaType::QString && status.toString() == u"Playing";
                Last(run, PlayerCall(run, kPlayerInterface,
                                     playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
            });
    case Kind::ChangeVolume:
        return PlayerSend(run, PropertyGet(run, kPlayerInterface, QStringLiteral("Volume")),
                          [run](const QDBusMessage& reply)
                          {
                              const QVariant volume = GotValue(reply);
                              if (volume.typeId() != QMetaType::Double || !std::isfinite(volume.toDouble()))
                                  return run->Finish(Status::PlayerError,
                                                     QStringLiteral("the player's volume is no number"));
                              const double changed = run->control.volumeChange
                                                         ? run->control.volumeChange(volume.toDouble())
                                                         : volume.toDouble();
                              SetVolume(run, std::clamp(changed, 0.0, 1.0));
                          });
    case Kind::SeekFrames:
        return PlayerSend(run, PropertyGet(run, kPlayerInterface, QStringLiteral("Metadata")),
                          [run](const QDBusMessage& reply)
                          {
                              const std::optional<double> rate = FrameRate(GotValue(reply));
                              if (!rate)
                                  return run->Finish(
                                      Status::NotAvailable,
                                      QStringLiteral("the player gives no frame rate for the track"));
                              Seek(run, run->control.number / *rate);
                          });
    case Kind::PlayPlaylist:
        return PlayPlaylist(run);
    case Kind::PlayTrack:
        return PlayTrack(run);
    }
}

QDBusMessage BusCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return call;
}

// The players on the bus and their owners, listed once and then kept by the bus's own notices of
// names coming and going, so that a command costs one call, not three. Main thread.
class PlayerNames
{
public:
    using Found = std::function<void(const QString& owner)>;

    static PlayerNames& Get()
    {
        static PlayerNames* const names = new PlayerNames;
        return *names;
    }

    // Calls `found` with the owner of "org.mpris.MediaPlayer2.<busName>", or of the first player
    // when `busName` is empty; with an empty owner when there is no such player.
    // A player that has only just come may not have been noticed yet: before saying there is
    // none, the names are listed afresh (`listed` says they just were).
    void Find(const QString& busName, Found found, bool listed = false)
    {
        if (!mWatcher)
            Watch();
        const auto entry = busName.isEmpty() ? mOwners.begin() : mOwners.find(kNamePrefix + busName);
        if (!mListed || (entry == mOwners.end() && !listed))
        {
            mWaiting.emplace_back(busName, std::move(found));
            if (!mListing)
                List();
            return;
        }
        if (entry == mOwners.end())
            return found(QString());
        if (!entry->second.isEmpty())
            return found(entry->second);
        const QString name = entry->first;
        Send(BusCall(QStringLiteral("GetNameOwner"), {name}),
             [this, name, found = std::move(found)](const QDBusMessage& reply)
             {
                 const auto still = mOwners.find(name);
                 if (!IsReply(reply) || reply.arguments().size() != 1 ||
                     reply.arguments().front().typeId() != QMetaType::QString || still == mOwners.end())
                     return found(QString());
                 // A notice of a newer owner may have come first.
                 if (still->second.isEmpty())
                     still->second = reply.arguments().front().toString();
                 found(still->second);
             });
    }

    // The owner looked up for a player has gone: look again next time.
    void Forget(const QString& owner)
    {
        for (auto& [name, known] : mOwners)
            if (known == owner)
                known.clear();
        mListed = false;
    }

private:
    void Watch()
    {
        // The bus's notices are asked for before the names are listed, so none falls between.
        mWatcher = new QDBusServiceWatcher(kNamePrefix + u'*', SessionBus(),
                                           QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(mWatcher, &QDBusServiceWatcher::serviceOwnerChanged,
                         [this](const QString& name, const QString&, const QString& owner)
                         {
                             if (!name.startsWith(kNamePrefix))
                                 return;
                             if (owner.isEmpty())
                                 mOwners.erase(name);
                             else if (mOwners.size() < size_t(kMaxListEntries) || mOwners.count(name))
                                 mOwners[name] = owner;
                         });
    }

    void List()
    {
        mListing = true;
        Send(BusCall(QStringLiteral("ListNames")),
             [this](const QDBusMessage& reply)
             {
                 mListing = false;
                 const bool answered = IsReply(reply) && reply.arguments().size() == 1 &&
                                       reply.arguments().front().typeId() == QMetaType::QStringList;
                 if (answered)
                 {
                     // Owners already known stay; names gone from the bus go.
                     std::map<QString, QString> owners;
                     for (const QString& name : reply.arguments().front().toStringList())
                         if (name.startsWith(kNamePrefix) && owners.size() < size_t(kMaxListEntries))
                         {
                             const auto known = mOwners.find(name);
                             owners.emplace(name, known == mOwners.end() ? QString() : known->second);
                         }
                     mOwners.swap(owners);
                     mListed = true;
                 }
                 std::vector<std::pair<QString, Found>> waiting;
                 waiting.swap(mWaiting);
                 // Unlisted (the bus did not answer): the waiting commands find no player, and
                 // the next command lists again.
                 for (auto& [busName, found] : waiting)
                     answered ? Find(busName, std::move(found), true) : found(QString());
             });
    }

    QDBusServiceWatcher* mWatcher = nullptr;
    // Every player's name, with its owner once looked up ("" until then).
    std::map<QString, QString> mOwners;
    bool mListed = false;
    bool mListing = false;
    std::vector<std::pair<QString, Found>> mWaiting;
};

void FindAndSend(const Run& run)
{
    PlayerNames::Get().Find(run->busName,
                            [run](const QString& owner)
                            {
                                if (owner.isEmpty())
                                    return run->Finish(Status::NoPlayer);
                                run->owner = owner;
                                SendCommand(run);
                            });
}

void Restart(const Run& run)
{
    PlayerNames::Get().Forget(run->owner);
    FindAndSend(run);
}

} // namespace MusicPlayerControlSteps

void MusicPlayer::Control(const QString& busName, const MediaControl& control, ControlDone done)
{
    using namespace MusicPlayerControlSteps;
    auto run = std::make_shared<ControlRun>();
    run->control = control;
    run->done = std::move(done);
    static const QRegularExpression kNameElements(
        QStringLiteral("\\A[A-Za-z_-][A-Za-z0-9_-]*(?:\\.[A-Za-z_-][A-Za-z0-9_-]*)*\\z"));
    if (!SessionBus().isConnected() || (!busName.isEmpty() && !kNameElements.match(busName).hasMatch()))
    {
        // Told later, as every other outcome is.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [run] { run->Finish(Status::NoPlayer); }, Qt::QueuedConnection);
        return;
    }
    run->busName = busName;
    FindAndSend(run);
}

MusicPlayer& MusicPlayer::Current()
{
    return *InstalledMusicPlayer();
}

void MusicPlayer::Install(std::shared_ptr<MusicPlayer> player)
{
    InstalledMusicPlayer() = player ? std::move(player) : std::make_shared<MusicPlayer>();
}

} // namespace Platform
