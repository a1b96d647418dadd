#include "Platform/SoundPlayer.h"

#include <atomic>
#include <mutex>

#include "Platform/Platform.h"
#include "Platform/Pulse/PulseSoundPlayer.h"

namespace Platform
{
namespace
{
std::mutex sLock;
std::shared_ptr<SoundPlayer>& InstalledSoundPlayer()
{
    static std::shared_ptr<SoundPlayer> player = std::make_shared<NoSoundPlayer>();
    return player;
}

const QString kNotAvailable = QStringLiteral("Interface sounds are not available on this system");

void LogOnce()
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Log("always", kNotAvailable);
}
} // namespace

SoundPlayer& SoundPlayer::Current()
{
    std::lock_guard lock(sLock);
    return *InstalledSoundPlayer();
}

void SoundPlayer::Install(std::shared_ptr<SoundPlayer> player)
{
    std::lock_guard lock(sLock);
    InstalledSoundPlayer() = player ? std::move(player) : std::make_shared<NoSoundPlayer>();
}

std::shared_ptr<SoundPlayer> SoundPlayer::Choose(const QString& server)
{
    std::shared_ptr<SoundPlayer> player;
    if (auto pulse = PulseSoundPlayer::Connect(server))
        player = pulse.value();
    else
        player = std::make_shared<NoSoundPlayer>();
    Log("always", QStringLiteral("Interface sounds: %1").arg(player->Name()));
    return player;
}

QVResult<uint32_t> NoSoundPlayer::Create(const QString&, const QByteArray&)
{
    LogOnce();
    return QVResult<uint32_t>::Failure(kNotAvailable);
}

QVResult<void> NoSoundPlayer::Play(uint32_t)
{
    LogOnce();
    return QVResult<void>::Failure(kNotAvailable);
}

QVResult<uint32_t> SimulatedSoundPlayer::Create(const QString& name, const QByteArray& wav)
{
    // A file that is not a WAV cannot be made ready, as with a real server.
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return QVResult<uint32_t>::Failure(QStringLiteral("%1 is not a WAV file").arg(name));
    created.push_back(name);
    return static_cast<uint32_t>(created.size());
}

QVResult<void> SimulatedSoundPlayer::Play(uint32_t id)
{
    if (id == 0 || id > created.size())
        return QVResult<void>::Failure(QStringLiteral("No such sound"));
    played.push_back(created[id - 1]);
    return {};
}
} // namespace Platform
