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

namespace Platform
{
struct PulseSoundPlayer::Connection
{
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::vector<QByteArray> names; // sample names by id - 1

    ~Connection()
    {
        if (loop)
            pa_threaded_mainloop_stop(loop);
        if (context)
        {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }
};

namespace
{
// Under the loop's lock: waits for the loop thread to signal a change.
struct Lock
{
    explicit Lock(pa_threaded_mainloop* loop) : loop(loop) { pa_threaded_mainloop_lock(loop); }
    ~Lock() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
};

void SignalLoop(pa_context*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void StreamSignal(pa_stream*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

} // namespace

QVResult<std::shared_ptr<PulseSoundPlayer>> PulseSoundPlayer::Connect(const QString& server)
{
    auto connection = std::make_unique<Connection>();
    connection->loop = pa_threaded_mainloop_new();
    if (!connection->loop)
        return QVFailure(QStringLiteral("The sound server's event loop could not be made"));
    connection->context = pa_context_new(pa_threaded_mainloop_get_api(connection->loop), "Quavrel");
    if (!connection->context)
        return QVFailure(QStringLiteral("The sound server's context could not be made"));
    pa_context_set_state_callback(connection->context, SignalLoop, connection->loop);
    const QByteArray address = server.toUtf8();
    if (pa_context_connect(connection->context, address.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0 ||
        pa_threaded_mainloop_start(connection->loop) < 0)
        return QVFailure(QStringLiteral("No sound server answers: %1")
                             .arg(QString::fromUtf8(pa_strerror(pa_context_errno(connection->context)))));
    {
        Lock lock(connection->loop);
        for (;;)
        {
            const pa_context_state_t state = pa_context_get_state(connection->context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                return QVFailure(QStringLiteral("No sound server answers: %1")
                                     .arg(QString::fromUtf8(pa_strerror(pa_context_errno(connection->context)))));
            pa_threaded_mainloop_wait(connection->loop);
        }
    }
    return std::shared_ptr<PulseSoundPlayer>(new PulseSoundPlayer(std::move(connection)));
}

PulseSoundPlayer::PulseSoundPlayer(std::unique_ptr<Connection> connection) : mConnection(std::move(connection)) {}

PulseSoundPlayer::~PulseSoundPlayer() = default;

QVResult<uint32_t> PulseSoundPlayer::Create(const QString& name, const QByteArray& wav)
{
    const std::optional<PulseWave> wave = ReadPulseWave(wav);
    if (!wave)
        return QVFailure(QStringLiteral("%1 is not a WAV file this player can read").arg(name));
    // Sample names are per process, so two programs' sounds never replace each other.
    const QByteArray sampleName = QStringLiteral("quavrel-%1-%2").arg(getpid()).arg(name).toUtf8();
    Lock lock(mConnection->loop);
    pa_stream* stream = pa_stream_new(mConnection->context, sampleName.constData(), &wave->spec, nullptr);
    if (!stream)
        return QVFailure(QStringLiteral("The sound %1 could not be uploaded").arg(name));
    pa_stream_set_state_callback(stream, StreamSignal, mConnection->loop);
    bool ok = pa_stream_connect_upload(stream, size_t(wave->data.size())) == 0;
    while (ok && pa_stream_get_state(stream) == PA_STREAM_CREATING)
        pa_threaded_mainloop_wait(mConnection->loop);
    ok = ok && pa_stream_get_state(stream) == PA_STREAM_READY &&
         pa_stream_write(stream, wave->data.constData(), size_t(wave->data.size()), nullptr, 0, PA_SEEK_RELATIVE) == 0 &&
         pa_stream_finish_upload(stream) == 0;
    // The upload is done when the stream terminates on the server's side.
    while (ok && pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_threaded_mainloop_wait(mConnection->loop);
    ok = ok && pa_stream_get_state(stream) == PA_STREAM_TERMINATED;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
    if (!ok)
        return QVFailure(QStringLiteral("The sound %1 could not be uploaded").arg(name));
    mConnection->names.push_back(sampleName);
    return uint32_t(mConnection->names.size());
}

QVResult<void> PulseSoundPlayer::Play(uint32_t id)
{
    if (id == 0 || id > mConnection->names.size())
        return QVFailure(QStringLiteral("No such sound"));
    Lock lock(mConnection->loop);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    // The answer comes from the loop thread; nobody waits for it, so it is not collected.
    pa_operation* operation = pa_context_play_sample_with_proplist(
        mConnection->context, mConnection->names[id - 1].constData(), nullptr, PA_VOLUME_NORM, properties, nullptr,
        nullptr);
    pa_proplist_free(properties);
    if (!operation)
        return QVFailure(QStringLiteral("The sound could not be played"));
    pa_operation_unref(operation);
    return {};
}
} // namespace Platform
