#include "Platform/Pulse/PulsePlaybackStream.h"

#include <algorithm>
#include <cmath>

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include "Platform/Pulse/PulseConnection.h"
#include "Platform/SoundFile.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{
namespace
{
// What the server keeps buffered: short enough that a sound starts soon and a stop is heard at
// once, long enough that a busy Sound queue does not let the output run dry.
constexpr pa_usec_t kBufferedTime = 200 * PA_USEC_PER_MSEC;
// Frames decoded at a time.
constexpr size_t kDecodedFrames = 4096;
// Written samples start playing once this much has arrived rather than a full buffer: a
// synthesiser's first block is heard as soon as it is made, and it goes on making them far faster
// than they are played.
constexpr pa_usec_t kSamplesPrebuffered = 10 * PA_USEC_PER_MSEC;

struct OutputSeen
{
    pa_threaded_mainloop* loop;
    bool found = false;
};

void OutputAnswered(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* seen = static_cast<OutputSeen*>(userdata);
    if (info && eol == 0)
        seen->found = true;
    if (eol != 0)
        PulseConnection::Signal(seen->loop);
}

// Waits (bounded) until the server has made the stream or refused it.
void WaitConnected(PulseConnection::Locked& locked, pa_stream* stream)
{
    if (stream && pa_stream_get_state(stream) == PA_STREAM_CREATING)
        locked.WaitUntil([stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; });
}
} // namespace

// Run on the loop's thread, under its lock; the stream clears them before it goes.
struct PulsePlaybackStream::Callbacks
{
    static void StateChanged(pa_stream* stream, void* self)
    {
        auto* playback = static_cast<PulsePlaybackStream*>(self);
        PulseConnection::Signal(playback->mConnection->Loop());
        (void)stream;
    }
    static void WriteRequested(pa_stream*, size_t, void* self)
    {
        auto* playback = static_cast<PulsePlaybackStream*>(self);
        if (playback->mFile && !playback->mFillQueued.exchange(true))
            SoundPlayer::Queue().Async(
                [weak = playback->weak_from_this()]
                {
                    if (const auto stream = weak.lock())
                        stream->Fill();
                });
        PulseConnection::Signal(playback->mConnection->Loop());
    }
    static void Drained(pa_stream* stream, int, void* self)
    {
        auto* playback = static_cast<PulsePlaybackStream*>(self);
        playback->mDrained = true;
        // Heard to the end: off the output at once, as a stopped stream is.
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            pa_stream_disconnect(stream);
        PulseConnection::Signal(playback->mConnection->Loop());
    }
};

QVResult<std::shared_ptr<PulsePlaybackStream>> PulsePlaybackStream::Open(std::shared_ptr<PulseConnection> connection,
                                                                         const QString& name, int rate, int channels,
                                                                         bool floats, const SoundStreamOptions& options)
{
    const pa_sample_spec spec{floats ? PA_SAMPLE_FLOAT32NE : PA_SAMPLE_S16NE, uint32_t(std::max(rate, 0)),
                              uint8_t(std::clamp(channels, 0, 255))};
    if (!pa_sample_spec_valid(&spec) || channels > int(PA_CHANNELS_MAX))
        return QVFailure(QStringLiteral("The sound's format cannot be played"));
    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

    std::shared_ptr<PulsePlaybackStream> playback(new PulsePlaybackStream);
    playback->mConnection = std::move(connection);
    playback->mFrameBytes = pa_frame_size(&spec);
    PulseConnection::Locked locked(*playback->mConnection);
    pa_context* context = locked.Context();

    // Naming an output the server does not have would fail the stream: the server chooses then.
    const QByteArray output = options.output.toUtf8();
    OutputSeen seen{playback->mConnection->Loop()};
    if (!output.isEmpty() &&
        !locked.Await(pa_context_get_sink_info_by_name(context, output.constData(), OutputAnswered, &seen)) &&
        pa_context_get_state(context) != PA_CONTEXT_READY)
        return QVFailure(QStringLiteral("The sound server went away"));

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, name.toUtf8().constData());
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    playback->mStream = pa_stream_new_with_proplist(context, name.toUtf8().constData(), &spec, &map, properties);
    pa_proplist_free(properties);
    if (!playback->mStream)
        return QVFailure(QStringLiteral("The sound server refused the sound (error %1)").arg(locked.Errno()));
    pa_stream_set_state_callback(playback->mStream, Callbacks::StateChanged, playback.get());
    pa_stream_set_write_callback(playback->mStream, Callbacks::WriteRequested, playback.get());

    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(kBufferedTime, &spec));
    buffer.prebuf = floats ? uint32_t(-1) : uint32_t(pa_usec_to_bytes(kSamplesPrebuffered, &spec));
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    // Pulse's own scale: 1 is the sound's level, and louder than that is allowed.
    pa_cvolume volume;
    const double level = std::isfinite(options.volume) ? std::max(options.volume, 0.0) : 1.0;
    pa_cvolume_set(&volume, spec.channels,
                   pa_volume_t(std::min<double>(std::lround(level * PA_VOLUME_NORM), PA_VOLUME_MAX)));
    const auto flags =
        pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    pa_stream* stream = playback->mStream;
    if (pa_stream_connect_playback(stream, seen.found ? output.constData() : nullptr, &buffer, flags, &volume,
                                   nullptr) != 0)
        return QVFailure(QStringLiteral("The sound server refused the sound (error %1)").arg(locked.Errno()));
    if (options.answerWhileConnecting)
        return playback;
    WaitConnected(locked, stream);
    if (pa_stream_get_state(stream) != PA_STREAM_READY)
        return QVFailure(QStringLiteral("The sound server refused the sound (error %1)").arg(locked.Errno()));
    return playback;
}

PulsePlaybackStream::~PulsePlaybackStream()
{
    if (!mStream)
        return;
    Stop();
    PulseConnection::Locked locked(*mConnection);
    pa_stream_set_state_callback(mStream, nullptr, nullptr);
    pa_stream_set_write_callback(mStream, nullptr, nullptr);
    if (mDrain)
    {
        pa_operation_cancel(mDrain);
        pa_operation_unref(mDrain);
    }
    if (LiveLocked())
        pa_stream_disconnect(mStream);
    pa_stream_unref(mStream);
}

bool PulsePlaybackStream::GoodLocked() const
{
    return mStream && pa_stream_get_state(mStream) == PA_STREAM_READY;
}

bool PulsePlaybackStream::LiveLocked() const
{
    if (!mStream)
        return false;
    const pa_stream_state_t state = pa_stream_get_state(mStream);
    return state == PA_STREAM_CREATING || state == PA_STREAM_READY;
}

void PulsePlaybackStream::Feed(std::unique_ptr<SoundFile> file)
{
    std::weak_ptr<PulsePlaybackStream> weak = weak_from_this();
    {
        PulseConnection::Locked locked(*mConnection);
        mFile = std::move(file);
        mFillQueued = true;
    }
    SoundPlayer::Queue().Async(
        [weak]
        {
            if (const auto stream = weak.lock())
                stream->Fill();
        });
}

void PulsePlaybackStream::Fill()
{
    mFillQueued = false;
    while (!mStopped)
    {
        size_t frames;
        int channels;
        {
            PulseConnection::Locked locked(*mConnection);
            if (!GoodLocked() || mFinished || !mFile)
                return;
            const size_t writable = pa_stream_writable_size(mStream);
            if (writable == size_t(-1))
                return;
            frames = std::min(writable / mFrameBytes, kDecodedFrames);
            channels = mFile->Channels();
        }
        if (frames == 0)
            return;
        // Decoding happens outside the lock: the server's events go on meanwhile.
        mBuffer.resize(frames * size_t(channels));
        const int64_t got = mFile->Read(mBuffer.data(), int64_t(frames));
        PulseConnection::Locked locked(*mConnection);
        if (mStopped || !GoodLocked())
            return;
        if (got > 0 && !WriteLocked(mBuffer.data(), size_t(got) * mFrameBytes))
            return;
        if (size_t(got) < frames)
        {
            FinishLocked();
            return;
        }
    }
}

bool PulsePlaybackStream::WriteLocked(const void* data, size_t bytes)
{
    return pa_stream_write(mStream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0;
}

void PulsePlaybackStream::FinishLocked()
{
    if (mFinished)
        return;
    mFinished = true;
    mDrain = pa_stream_drain(mStream, Callbacks::Drained, this);
    if (!mDrain)
        mDrained = true;
}

void PulsePlaybackStream::Finish()
{
    PulseConnection::Locked locked(*mConnection);
    WaitConnected(locked, mStream);
    if (GoodLocked())
        FinishLocked();
}

bool PulsePlaybackStream::Write(const int16_t* samples, size_t count)
{
    const char* data = reinterpret_cast<const char*>(samples);
    size_t bytes = count * sizeof(int16_t);
    PulseConnection::Locked locked(*mConnection);
    WaitConnected(locked, mStream);
    while (bytes > 0)
    {
        if (mStopped || !GoodLocked() || mFinished)
            return false;
        const size_t writable = pa_stream_writable_size(mStream);
        if (writable == size_t(-1))
            return false;
        const size_t part = std::min(writable, bytes) / mFrameBytes * mFrameBytes;
        if (part == 0)
        {
            // The server asks for more as it plays; a server that stops asking is not waited for.
            if (!locked.WaitUntil([this] {
                    return mStopped || !GoodLocked() || pa_stream_writable_size(mStream) >= mFrameBytes;
                }))
                return false;
            continue;
        }
        if (!WriteLocked(data, part))
            return false;
        data += part;
        bytes -= part;
    }
    return true;
}

bool PulsePlaybackStream::IsPlaying()
{
    if (mStopped || mDrained)
        return false;
    PulseConnection::Locked locked(*mConnection);
    return LiveLocked() && !mDrained;
}

void PulsePlaybackStream::Stop()
{
    if (mStopped.exchange(true))
        return;
    PulseConnection::Locked locked(*mConnection);
    if (!LiveLocked())
        return;
    if (GoodLocked())
    {
        if (pa_operation* corked = pa_stream_cork(mStream, 1, nullptr, nullptr))
            pa_operation_unref(corked);
        if (pa_operation* flushed = pa_stream_flush(mStream, nullptr, nullptr))
            pa_operation_unref(flushed);
    }
    pa_stream_disconnect(mStream);
    // Gone from the server's list when this returns.
    locked.WaitUntil([this] { return !LiveLocked(); });
}

uint32_t PulsePlaybackStream::Index()
{
    PulseConnection::Locked locked(*mConnection);
    return GoodLocked() ? pa_stream_get_index(mStream) : PA_INVALID_INDEX;
}

int64_t PulsePlaybackStream::Latency()
{
    PulseConnection::Locked locked(*mConnection);
    pa_usec_t latency = 0;
    int negative = 0;
    if (!GoodLocked() || pa_stream_get_latency(mStream, &latency, &negative) != 0)
        return -1;
    return negative ? -int64_t(latency) : int64_t(latency);
}
} // namespace Platform
