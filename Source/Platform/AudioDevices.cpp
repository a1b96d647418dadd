#include "Platform/AudioDevices.h"

#include <cerrno>

#include "Platform/Platform.h"
#include "Platform/Pulse/PulseAudioDevices.h"

namespace Platform
{
namespace
{
std::shared_ptr<AudioDevices>& InstalledAudioDevices()
{
    static std::shared_ptr<AudioDevices> devices = std::make_shared<AudioDevices>();
    return devices;
}
} // namespace

// Without a sound server there is no device to act on.
AudioDevices::Status AudioDevices::SetDefaultDevice(bool, const QString&)
{
    return ENODEV;
}

AudioDevices::Status AudioDevices::ReadMute(uint32_t, bool&)
{
    return ENODEV;
}

AudioDevices::Status AudioDevices::WriteMute(uint32_t, bool)
{
    return ENODEV;
}

AudioDevices::Status AudioDevices::WriteVolume(uint32_t, double)
{
    return ENODEV;
}

AudioDevices& AudioDevices::Current()
{
    return *InstalledAudioDevices();
}

void AudioDevices::Install(std::shared_ptr<AudioDevices> devices)
{
    InstalledAudioDevices() = devices ? std::move(devices) : std::make_shared<AudioDevices>();
}

std::shared_ptr<AudioDevices> AudioDevices::Choose(const QString& server)
{
    std::shared_ptr<AudioDevices> devices;
    if (auto pulse = PulseAudioDevices::Connect(server))
        devices = pulse.value();
    else
        devices = std::make_shared<AudioDevices>();
    Log("always", QStringLiteral("Audio devices: %1").arg(devices->Name()));
    return devices;
}
} // namespace Platform
