#include "Platform/SoundPlayer.h"

#include <atomic>
#include <mutex>

#include <QCoreApplication>
#include <QFileInfo>

#include "Platform/Desktop.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "Platform/Pulse/PulseSoundPlayer.h"
#include "Platform/SoundFile.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{
namespace
{
std::mutex sLock;
// The player and the beeps below are never destroyed: the Sound queue's thread may still be
// running a beep while the process exits and destroys its statics.
std::shared_ptr<SoundPlayer>& InstalledSoundPlayer()
{
    static auto* player = new std::shared_ptr<SoundPlayer>(std::make_shared<NoSoundPlayer>());
    return *player;
}

const QString kNotAvailable = QStringLiteral("Interface sounds are not available on this system");

void LogOnce()
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Log("always", kNotAvailable);
}

const QString kStreamsNotAvailable = QStringLiteral("Playing sound files is not available on this system");

// A stream of the simulated player: it plays until it is stopped.
class SimulatedSoundStream final : public SoundStream
{
public:
    bool IsPlaying() override { return mPlaying; }
    void Stop() override { mPlaying = false; }

private:
    std::atomic<bool> mPlaying{true};
};

// A sample stream of the simulated player: it keeps what is written and plays until finished.
class SimulatedSampleStream final : public SampleStream
{
public:
    explicit SimulatedSampleStream(std::shared_ptr<SimulatedSamples> samples) : mSamples(std::move(samples)) {}
    bool IsPlaying() override { return mPlaying; }
    void Stop() override { mPlaying = false; }
    bool Write(const int16_t* samples, size_t count) override;
    void Finish() override { mPlaying = false; }

private:
    std::shared_ptr<SimulatedSamples> mSamples;
    std::atomic<bool> mPlaying{true};
};

// The bell of the freedesktop sound theme, where a data folder has it.
QString ThemeBellPath()
{
    for (const QString& folder : DataFolders())
    {
        const QString path = folder + QStringLiteral("/sounds/freedesktop/stereo/bell.oga");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Beeps still playing (Sound queue only): each keeps its stream until it has been heard.
std::vector<std::shared_ptr<SoundStream>>& SoundingBeeps()
{
    static auto* beeps = new std::vector<std::shared_ptr<SoundStream>>;
    return *beeps;
}
} // namespace

QVResult<std::shared_ptr<SoundStream>> SoundPlayer::PlayFile(std::unique_ptr<SoundFile>, const SoundStreamOptions&)
{
    return QVFailure(kStreamsNotAvailable);
}

QVResult<std::shared_ptr<SampleStream>> SoundPlayer::OpenSamples(const QString&, int, int, const SoundStreamOptions&)
{
    return QVFailure(kStreamsNotAvailable);
}

XDispatchQueue& SoundPlayer::Queue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("Sound"));
    return *queue;
}

void SoundPlayer::Beep()
{
    Queue().Async(
        []
        {
            auto& beeps = SoundingBeeps();
            std::erase_if(beeps, [](const std::shared_ptr<SoundStream>& beep) { return !beep->IsPlaying(); });
            // A burst of beeps is heard as one: a few at once are enough.
            if (beeps.size() >= 4)
                return;
            if (const QString bell = ThemeBellPath(); !bell.isEmpty())
                if (auto file = SoundFile::Open(bell))
                    if (auto stream = CurrentShared()->PlayFile(std::move(file.value()), {}))
                    {
                        beeps.push_back(std::move(stream.value()));
                        return;
                    }
            // A beep asked for just before the program quit has no one left to ring the bell.
            if (!QCoreApplication::instance())
                return;
            RunOnMainThread(
                []
                {
                    if (auto rung = XDesktop::Current().Bell(); !rung)
                    {
                        static bool logged = false;
                        if (!std::exchange(logged, true))
                            Log("always", rung.error());
                    }
                });
        });
}

std::shared_ptr<SoundPlayer> SoundPlayer::CurrentShared()
{
    std::lock_guard lock(sLock);
    return InstalledSoundPlayer();
}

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

QVResult<std::shared_ptr<SoundStream>> SimulatedSoundPlayer::PlayFile(std::unique_ptr<SoundFile> file,
                                                                     const SoundStreamOptions&)
{
    played.push_back(file->Name());
    return std::shared_ptr<SoundStream>(std::make_shared<SimulatedSoundStream>());
}

QVResult<void> SimulatedSoundPlayer::Play(uint32_t id)
{
    if (id == 0 || id > created.size())
        return QVResult<void>::Failure(QStringLiteral("No such sound"));
    played.push_back(created[id - 1]);
    return {};
}

struct SimulatedSamples
{
    mutable std::mutex lock;
    QByteArray bytes;
};

bool SimulatedSampleStream::Write(const int16_t* samples, size_t count)
{
    if (!mPlaying)
        return false;
    std::lock_guard lock(mSamples->lock);
    mSamples->bytes.append(reinterpret_cast<const char*>(samples), qsizetype(count * sizeof(int16_t)));
    return true;
}

SimulatedSoundPlayer::SimulatedSoundPlayer() : mSamples(std::make_shared<SimulatedSamples>()) {}

QVResult<std::shared_ptr<SampleStream>> SimulatedSoundPlayer::OpenSamples(const QString&, int, int,
                                                                          const SoundStreamOptions&)
{
    return std::shared_ptr<SampleStream>(std::make_shared<SimulatedSampleStream>(mSamples));
}

QByteArray SimulatedSoundPlayer::WrittenSamples() const
{
    std::lock_guard lock(mSamples->lock);
    return mSamples->bytes;
}
} // namespace Platform
