#include "Platform/Pulse/PulseSoundPlayer.h"

#include "Platform/Pulse/PulseWave.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/scache.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "Platform/Pulse/PulseConnection.h"
#include "Platform/Pulse/PulsePlaybackStream.h"
#include "Platform/SoundFile.h"

namespace Platform
{
struct PulseSoundPlayer::Samples
{
    std::shared_ptr<PulseConnection> connection;
    std::vector<QByteArray> names; // sample names by id - 1
};

namespace
{
void StreamSignal(pa_stream*, void* loop)
{
    PulseConnection::Signal(static_cast<pa_threaded_mainloop*>(loop));
}

struct PlayAnswer
{
    pa_threaded_mainloop* loop;
    bool played = false;
};

// `stream`: the playing sound's index on the server, PA_INVALID_INDEX when it could not start.
void Played(pa_context*, uint32_t stream, void* userdata)
{
    auto* answer = static_cast<PlayAnswer*>(userdata);
    answer->played = stream != PA_INVALID_INDEX;
    PulseConnection::Signal(answer->loop);
}

} // namespace

QVResult<std::shared_ptr<PulseSoundPlayer>> PulseSoundPlayer::Connect(const QString& server)
{
    auto connection = PulseConnection::Open(server);
    if (!connection)
        return QVFailure(connection.error());
    auto samples = std::make_unique<Samples>();
    samples->connection = std::move(connection.value());
    return std::shared_ptr<PulseSoundPlayer>(new PulseSoundPlayer(std::move(samples)));
}

PulseSoundPlayer::PulseSoundPlayer(std::unique_ptr<Samples> samples) : mSamples(std::move(samples)) {}

PulseSoundPlayer::~PulseSoundPlayer() = default;

QVResult<uint32_t> PulseSoundPlayer::Create(const QString& name, const QByteArray& wav)
{
    const std::optional<PulseWave> wave = ReadPulseWave(wav);
    if (!wave)
        return QVFailure(QStringLiteral("%1 is not a WAV file this player can read").arg(name));
    // Sample names are per process, so two programs' sounds never replace each other.
    const QByteArray sampleName = QStringLiteral("quavrel-%1-%2").arg(getpid()).arg(name).toUtf8();
    PulseConnection& connection = *mSamples->connection;
    PulseConnection::Locked locked(connection);
    pa_stream* stream = pa_stream_new(locked.Context(), sampleName.constData(), &wave->spec, nullptr);
    if (!stream)
        return QVFailure(QStringLiteral("The sound %1 could not be uploaded").arg(name));
    pa_stream_set_state_callback(stream, StreamSignal, connection.Loop());
    bool ok = pa_stream_connect_upload(stream, size_t(wave->data.size())) == 0;
    ok = ok && locked.WaitUntil([stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; });
    ok = ok && pa_stream_get_state(stream) == PA_STREAM_READY &&
         pa_stream_write(stream, wave->data.constData(), size_t(wave->data.size()), nullptr, 0, PA_SEEK_RELATIVE) == 0 &&
         pa_stream_finish_upload(stream) == 0;
    // The upload is done when the stream terminates on the server's side.
    ok = ok && locked.WaitUntil([stream] { return pa_stream_get_state(stream) != PA_STREAM_READY; });
    ok = ok && pa_stream_get_state(stream) == PA_STREAM_TERMINATED;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (!ok && PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    if (!ok)
        return QVFailure(QStringLiteral("The sound %1 could not be uploaded").arg(name));
    mSamples->names.push_back(sampleName);
    return uint32_t(mSamples->names.size());
}

QVResult<void> PulseSoundPlayer::Play(uint32_t id)
{
    if (id == 0 || id > mSamples->names.size())
        return QVFailure(QStringLiteral("No such sound"));
    PulseConnection& connection = *mSamples->connection;
    PulseConnection::Locked locked(connection);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    PlayAnswer answer{connection.Loop()};
    // The server answers once it has started the sound (or could not).
    const bool answered = locked.Await(pa_context_play_sample_with_proplist(
        locked.Context(), mSamples->names[id - 1].constData(), nullptr, PA_VOLUME_NORM, properties, Played, &answer));
    pa_proplist_free(properties);
    if (!answered || !answer.played)
        return QVFailure(QStringLiteral("The sound could not be played"));
    return {};
}

QVResult<std::shared_ptr<SoundStream>> PulseSoundPlayer::PlayFile(std::unique_ptr<SoundFile> file,
                                                                  const SoundStreamOptions& options)
{
    auto stream = PulsePlaybackStream::Open(mSamples->connection, file->Name(), file->Rate(), file->Channels(), true,
                                            options);
    if (!stream)
        return QVFailure(stream.error());
    stream.value()->Feed(std::move(file));
    return std::shared_ptr<SoundStream>(stream.value());
}

QVResult<std::shared_ptr<SampleStream>> PulseSoundPlayer::OpenSamples(const QString& name, int rate, int channels,
                                                                      const SoundStreamOptions& options)
{
    auto stream = PulsePlaybackStream::Open(mSamples->connection, name, rate, channels, false, options);
    if (!stream)
        return QVFailure(stream.error());
    return std::shared_ptr<SampleStream>(stream.value());
}
} // namespace Platform
