#include "Platform/MusicPlayer.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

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

MusicPlayer& MusicPlayer::Current()
{
    return *InstalledMusicPlayer();
}

void MusicPlayer::Install(std::shared_ptr<MusicPlayer> player)
{
    InstalledMusicPlayer() = player ? std::move(player) : std::make_shared<MusicPlayer>();
}

} // namespace Platform
