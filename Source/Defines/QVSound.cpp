#include "QVSound.h"

#include <set>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/SoundFile.h"
#include "Platform/SoundPlayer.h"

namespace
{
// Seconds of PCM in a WAV; 0 for anything else.
double WaveDuration(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return 0;
    const auto u32 = [&wav](qsizetype i) {
        return quint32(uchar(wav[i])) | quint32(uchar(wav[i + 1])) << 8 | quint32(uchar(wav[i + 2])) << 16 |
               quint32(uchar(wav[i + 3])) << 24;
    };
    quint32 bytesPerSecond = 0;
    quint32 dataSize = 0;
    for (qsizetype at = 12; at + 8 <= wav.size();)
    {
        const quint32 size = u32(at + 4);
        if (size > quint32(wav.size() - at - 8))
            return 0;
        if (wav.mid(at, 4) == "fmt " && size >= 16)
            bytesPerSecond = u32(at + 8 + 8);
        else if (wav.mid(at, 4) == "data")
            dataSize = size;
        at += 8 + size + (size & 1);
    }
    return bytesPerSecond ? double(dataSize) / bytesPerSecond : 0;
}

// Main thread only.
std::set<std::shared_ptr<QVSound>>& Held()
{
    static std::set<std::shared_ptr<QVSound>> held;
    return held;
}
} // namespace

std::shared_ptr<QVSound> QVSound::FromWAV(const QString& name, const QByteArray& wav)
{
    const QVResult<uint32_t> id = Platform::SoundPlayer::Current().Create(name, wav);
    if (!id)
        return nullptr;
    return std::shared_ptr<QVSound>(new QVSound(id.value(), WaveDuration(wav)));
}

QVResult<std::shared_ptr<QVSound>> QVSound::FromFile(const QString& path)
{
    auto file = Platform::SoundFile::Open(path);
    if (!file)
        return QVFailure(file.error());
    return std::shared_ptr<QVSound>(new QVSound(std::move(file.value())));
}

QVSound::QVSound(uint32_t id, double duration) : mId(id), mDuration(duration) {}

QVSound::QVSound(std::unique_ptr<Platform::SoundFile> file) : mDuration(file->Duration()), mFile(std::move(file)) {}

QVSound::~QVSound()
{
    Stop();
}

bool QVSound::Play()
{
    if (mStream)
        return false; // a file plays once: its stream has read it
    if (!mFile)
    {
        mPlaying = static_cast<bool>(Platform::SoundPlayer::Current().Play(mId));
        return mPlaying;
    }
    auto stream = Platform::SoundPlayer::CurrentShared()->PlayFile(std::move(mFile), mOptions);
    if (!stream)
    {
        Platform::Log("always", QStringLiteral("The sound could not be played: ") + stream.error());
        return false;
    }
    mStream = std::move(stream.value());
    return true;
}

void QVSound::Stop()
{
    mPlaying = false;
    if (mStream)
        mStream->Stop();
}

bool QVSound::IsPlaying() const
{
    return mStream ? mStream->IsPlaying() : mPlaying;
}

namespace qvr
{
void strongHoldUntilFinished(const std::shared_ptr<QVSound>& sound)
{
    if (!sound)
        return;
    Held().insert(sound);
    Platform::Clock::Get().After(sound->Duration() + 1.0, [sound] {
        sound->Stop();
        Held().erase(sound);
    });
}

void playAsyncronouslyAndHoldUntilFinished(const std::shared_ptr<QVSound>& sound)
{
    if (!sound)
        return;
    sound->Play();
    strongHoldUntilFinished(sound);
}
} // namespace qvr
