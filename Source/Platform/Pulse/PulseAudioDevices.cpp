#include "Platform/Pulse/PulseAudioDevices.h"

#include <algorithm>
#include <cmath>

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include "Platform/Pulse/PulseConnection.h"

namespace Platform
{
namespace
{
// What a request's callbacks fill in; the loop signals the waiting caller.
struct Answer
{
    pa_threaded_mainloop* loop;
    std::vector<AudioDevice> devices{};
    QString defaultSink{};
    QString defaultSource{};
    bool muted = false;
    uint8_t channels = 0;
    bool found = false;
    bool succeeded = false;
};

QString Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

std::optional<QString> ActivePort(const auto* info)
{
    if (!info->active_port || !info->active_port->description)
        return std::nullopt;
    return QString::fromUtf8(info->active_port->description);
}

void SinkListed(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* answer = static_cast<Answer*>(userdata);
    if (eol || !info)
    {
        answer->succeeded = eol > 0;
        PulseConnection::Signal(answer->loop);
        return;
    }
    answer->devices.push_back({info->index, Text(info->name), Text(info->description), false, ActivePort(info)});
}

void SourceListed(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    auto* answer = static_cast<Answer*>(userdata);
    if (eol || !info)
    {
        answer->succeeded = eol > 0;
        PulseConnection::Signal(answer->loop);
        return;
    }
    // A sink's monitor is a source only in the server's sense: it records what is played.
    if (info->monitor_of_sink == PA_INVALID_INDEX)
        answer->devices.push_back({info->index, Text(info->name), Text(info->description), true, ActivePort(info)});
}

void ServerRead(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* answer = static_cast<Answer*>(userdata);
    if (info)
    {
        answer->defaultSink = Text(info->default_sink_name);
        answer->defaultSource = Text(info->default_source_name);
        answer->succeeded = true;
    }
    PulseConnection::Signal(answer->loop);
}

void SinkRead(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* answer = static_cast<Answer*>(userdata);
    if (info && !eol)
    {
        answer->found = true;
        answer->muted = info->mute != 0;
        answer->channels = info->channel_map.channels;
        return;
    }
    answer->succeeded = eol > 0;
    PulseConnection::Signal(answer->loop);
}

void Finished(pa_context*, int success, void* userdata)
{
    auto* answer = static_cast<Answer*>(userdata);
    answer->succeeded = success != 0;
    PulseConnection::Signal(answer->loop);
}

// The server's error, or a time-out's, as a number.
int Failure(PulseConnection::Locked& locked)
{
    const int error = locked.Errno();
    return error ? error : PA_ERR_TIMEOUT;
}
} // namespace

QVResult<std::shared_ptr<PulseAudioDevices>> PulseAudioDevices::Connect(const QString& server)
{
    auto connection = PulseConnection::Open(server);
    if (!connection)
        return QVFailure(connection.error());
    return std::shared_ptr<PulseAudioDevices>(new PulseAudioDevices(std::move(connection.value())));
}

std::optional<std::vector<AudioDevice>> PulseAudioDevices::List()
{
    PulseConnection::Locked locked(*mConnection);
    Answer sinks{mConnection->Loop()};
    if (!locked.Await(pa_context_get_sink_info_list(locked.Context(), SinkListed, &sinks)) || !sinks.succeeded)
        return std::nullopt;
    Answer sources{mConnection->Loop()};
    if (!locked.Await(pa_context_get_source_info_list(locked.Context(), SourceListed, &sources)) || !sources.succeeded)
        return std::nullopt;
    std::vector<AudioDevice> devices = std::move(sinks.devices);
    devices.insert(devices.end(), sources.devices.begin(), sources.devices.end());
    return devices;
}

QString PulseAudioDevices::DefaultDevice(bool input)
{
    PulseConnection::Locked locked(*mConnection);
    Answer answer{mConnection->Loop()};
    if (!locked.Await(pa_context_get_server_info(locked.Context(), ServerRead, &answer)) || !answer.succeeded)
        return QString();
    return input ? answer.defaultSource : answer.defaultSink;
}

AudioDevices::Status PulseAudioDevices::SetDefaultDevice(bool input, const QString& uid)
{
    const QByteArray name = uid.toUtf8();
    PulseConnection::Locked locked(*mConnection);
    Answer answer{mConnection->Loop()};
    pa_operation* operation = input ? pa_context_set_default_source(locked.Context(), name.constData(), Finished, &answer)
                                    : pa_context_set_default_sink(locked.Context(), name.constData(), Finished, &answer);
    if (!locked.Await(operation) || !answer.succeeded)
        return Failure(locked);
    return 0;
}

AudioDevices::Status PulseAudioDevices::ReadMute(uint32_t outputId, bool& muted)
{
    PulseConnection::Locked locked(*mConnection);
    Answer answer{mConnection->Loop()};
    if (!locked.Await(pa_context_get_sink_info_by_index(locked.Context(), outputId, SinkRead, &answer)) ||
        !answer.found)
        return Failure(locked);
    muted = answer.muted;
    return 0;
}

AudioDevices::Status PulseAudioDevices::WriteMute(uint32_t outputId, bool muted)
{
    PulseConnection::Locked locked(*mConnection);
    Answer answer{mConnection->Loop()};
    if (!locked.Await(pa_context_set_sink_mute_by_index(locked.Context(), outputId, muted, Finished, &answer)) ||
        !answer.succeeded)
        return Failure(locked);
    return 0;
}

AudioDevices::Status PulseAudioDevices::WriteVolume(uint32_t outputId, double volume)
{
    PulseConnection::Locked locked(*mConnection);
    Answer sink{mConnection->Loop()};
    if (!locked.Await(pa_context_get_sink_info_by_index(locked.Context(), outputId, SinkRead, &sink)) || !sink.found)
        return Failure(locked);
    pa_cvolume levels;
    pa_cvolume_set(&levels, sink.channels ? sink.channels : 1,
                   pa_volume_t(std::lround(std::clamp(volume, 0.0, 1.0) * PA_VOLUME_NORM)));
    Answer answer{mConnection->Loop()};
    if (!locked.Await(pa_context_set_sink_volume_by_index(locked.Context(), outputId, &levels, Finished, &answer)) ||
        !answer.succeeded)
        return Failure(locked);
    return 0;
}

int PulseAudioDevices::Observe(std::function<void(const Change&)> observer)
{
    return mConnection->Observe(
        [observer = std::move(observer)](int facility, int, uint32_t index)
        {
            if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
                observer({.defaultOutput = true});
            else if (facility == PA_SUBSCRIPTION_EVENT_SINK)
                observer({.input = false, .id = index});
            else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
                observer({.input = true, .id = index});
        });
}

void PulseAudioDevices::StopObserving(int token)
{
    mConnection->StopObserving(token);
}
} // namespace Platform
