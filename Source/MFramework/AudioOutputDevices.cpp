#include "MFramework/AudioOutputDevices.h"

#include <map>
#include <vector>

#include "Platform/AudioDevices.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::map<uint64_t, std::function<void(const QString&)>> gMonitors;
uint64_t gToken = 1;
QString gCurrentAudioOutputDevice;
// What the source's observer answers to while monitoring: the output that was the default when
// monitoring began, whose port changes count.
int gObserverToken = 0;
std::optional<uint32_t> gWatchedOutput;

std::optional<Platform::AudioDevice> DefaultOutput()
{
    Platform::AudioDevices& devices = Platform::AudioDevices::Current();
    const QString uid = devices.DefaultDevice(false);
    if (uid.isEmpty())
        return std::nullopt;
    const auto list = devices.List();
    if (!list)
        return std::nullopt;
    for (const Platform::AudioDevice& device : *list)
        if (!device.input && device.uid == uid)
            return device;
    return std::nullopt;
}

void OutputChanged()
{
    const std::optional<QString> name = AudioOutputDevices::Get();
    QVLog("AudioOutputDevices", "Audio Output Device Changed to %@", name.value_or(QString()));
    if (!name || *name == gCurrentAudioOutputDevice)
        return;
    gCurrentAudioOutputDevice = *name;
    // A callback may stop monitoring: walk a copy.
    const auto monitors = gMonitors;
    for (const auto& [token, callback] : monitors)
        callback(*name);
}
} // namespace

std::optional<QString> AudioOutputDevices::Get()
{
    const std::optional<Platform::AudioDevice> device = DefaultOutput();
    if (!device)
    {
        QVAssertFailed("name");
        return std::nullopt;
    }
    const QString name = device->activePort.value_or(device->name);
    QVLog("AudioOutputDevices", "Audio Output Device name is %@", name);
    return name;
}

uint64_t AudioOutputDevices::StartMonitoring(std::function<void(const QString& name)> callback)
{
    const uint64_t token = gToken++;
    if (!gObserverToken)
    {
        QVLog("AudioOutputDevices", "Audio Output Devices Start Monitoring");
        gCurrentAudioOutputDevice = Get().value_or(QString());
        const auto watched = DefaultOutput();
        gWatchedOutput = watched ? std::optional<uint32_t>(watched->id) : std::nullopt;
        gObserverToken = Platform::AudioDevices::Current().Observe(
            [](const Platform::AudioDevices::Change& change)
            {
                if (change.defaultOutput || (!change.input && gWatchedOutput && change.id == *gWatchedOutput))
                    OutputChanged();
            });
        // Without a source that reports changes, Stop has nothing to undo but the flag.
        if (!gObserverToken)
        {
            QVAssertFailed("the sound devices report no changes");
            gObserverToken = -1;
        }
    }
    gMonitors[token] = std::move(callback);
    return token;
}

void AudioOutputDevices::StopMonitoring(uint64_t token)
{
    if (!gMonitors.erase(token))
        QVAssertFailed("gMonitors[token]");
    if (!gMonitors.empty() || !gObserverToken)
        return;
    QVLog("AudioOutputDevices", "Audio Output Devices Stop Monitoring");
    if (gObserverToken > 0)
        Platform::AudioDevices::Current().StopObserving(gObserverToken);
    gObserverToken = 0;
    gWatchedOutput.reset();
}
