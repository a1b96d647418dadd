#include "MFramework/QVAudioDevices.h"

#include <algorithm>
#include <cerrno>

#include "Platform/AudioDevices.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVCaseFolding.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSystemOutputNotAvailable =
    QStringLiteral("Setting the system output device is not available on this system");

template <typename T> int Order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// The devices the source lists, within the first kMaxDevices, that have a name and uid.
std::optional<std::vector<Platform::AudioDevice>> Readable(bool input)
{
    auto all = Platform::AudioDevices::Current().List();
    if (!all)
        return std::nullopt;
    if (all->size() > QVAudioDevices::kMaxDevices)
        all->resize(QVAudioDevices::kMaxDevices);
    std::vector<Platform::AudioDevice> devices;
    for (Platform::AudioDevice& device : *all)
        if (device.input == input && !device.uid.isEmpty() && !device.name.isEmpty())
            devices.push_back(std::move(device));
    return devices;
}

std::optional<Platform::AudioDevice> Selected(bool input)
{
    const QString uid = Platform::AudioDevices::Current().DefaultDevice(input);
    if (uid.isEmpty())
        return std::nullopt;
    const auto devices = Readable(input);
    if (!devices)
        return std::nullopt;
    for (const Platform::AudioDevice& device : *devices)
        if (device.uid == uid)
            return device;
    return std::nullopt;
}

std::optional<QString> SetMute(std::optional<uint32_t> did, AudioDeviceMuteType mute)
{
    if (!did)
        return QStringLiteral("device not found");
    const uint32_t id = *did;
    Platform::AudioDevices& devices = Platform::AudioDevices::Current();
    bool muted = mute == kAudioDeviceMute;
    if (mute == kAudioDeviceToggle)
    {
        bool current = false;
        if (const int error = devices.ReadMute(id, current))
            return QVFormat("getting mute state for toggle with error %d", error);
        muted = !current;
    }
    if (const int error = devices.WriteMute(id, muted))
        return QVFormat("setting mute state with error %d", error);
    return std::nullopt;
}
} // namespace

int QVAudioDeviceData::compare(const QVAudioDeviceData& other) const
{
    if (mInput != other.mInput)
        return mInput ? 1 : -1;
    if (const int order = QVCaseFold(mName).localeAwareCompare(QVCaseFold(other.mName)))
        return order < 0 ? -1 : 1;
    if (const int order = mUID.compare(other.mUID))
        return order < 0 ? -1 : 1;
    return Order(mDid, other.mDid);
}

std::optional<std::vector<QVAudioDeviceData>> QVAudioDevices::Devices(AudioDeviceDirectionType direction)
{
    const auto devices = Readable(direction == kAudioDeviceDirectionInput);
    if (!devices)
        return std::nullopt;
    std::vector<QVAudioDeviceData> records;
    for (const Platform::AudioDevice& device : *devices)
        records.emplace_back(device.name, device.uid, device.input, device.id);
    std::sort(records.begin(), records.end(),
              [](const QVAudioDeviceData& a, const QVAudioDeviceData& b) { return a.compare(b) < 0; });
    return records;
}

std::optional<QVAudioDeviceData> QVAudioDevices::Device(AudioDeviceDirectionType direction)
{
    const auto device = Selected(direction == kAudioDeviceDirectionInput);
    if (!device)
        return std::nullopt;
    return QVAudioDeviceData(device->name, device->uid, device->input, device->id);
}

std::optional<uint32_t> QVAudioDevices::FindDevice(bool input, const std::optional<QString>& text)
{
    if (!text)
    {
        QVAssertFailed("uid");
        return std::nullopt;
    }
    const auto devices = Readable(input);
    if (!devices)
        return std::nullopt;
    for (const Platform::AudioDevice& device : *devices)
        if (device.uid == *text)
            return device.id;
    for (const Platform::AudioDevice& device : *devices)
        if (QVCaseInsensitiveEqual(device.name, *text))
            return device.id;
    return std::nullopt;
}

std::optional<QString> QVAudioDevices::SetDevice(AudioDeviceDirectionType direction, const std::optional<QString>& uid)
{
    if (!uid)
    {
        QVAssertFailed("uid");
        return QStringLiteral("bad uid");
    }
    if (direction == kAudioDeviceDirectionSystemOutput)
        return kSystemOutputNotAvailable;
    const bool input = direction == kAudioDeviceDirectionInput;
    const std::optional<uint32_t> did = FindDevice(input, uid);
    if (!did)
        return QStringLiteral("device not found");
    QString serverName;
    for (const Platform::AudioDevice& device : Readable(input).value_or(std::vector<Platform::AudioDevice>{}))
        if (device.id == *did)
            serverName = device.uid;
    if (const int error = Platform::AudioDevices::Current().SetDefaultDevice(input, serverName))
        return QVFormat("error %d", error);
    return std::nullopt;
}

std::optional<QString> QVAudioDevices::SetOutputDeviceMute(const std::optional<QString>& uidOrName,
                                                           AudioDeviceMuteType mute)
{
    return SetMute(FindDevice(false, uidOrName), mute);
}

std::optional<QString> QVAudioDevices::SetOutputDeviceMute(AudioDeviceMuteType mute)
{
    const auto device = Device(kAudioDeviceDirectionOutput);
    return SetMute(device ? std::optional<uint32_t>(device->did()) : std::nullopt, mute);
}

std::optional<QString> QVAudioDevices::SetSystemOutputDeviceMute(AudioDeviceMuteType mute)
{
    const auto device = Device(kAudioDeviceDirectionSystemOutput);
    return SetMute(device ? std::optional<uint32_t>(device->did()) : std::nullopt, mute);
}

int QVAudioDevices::SetOutputVolume(double volume)
{
    Platform::AudioDevices& devices = Platform::AudioDevices::Current();
    const QString uid = devices.DefaultDevice(false);
    if (const auto list = devices.List(); list && !uid.isEmpty())
        for (const Platform::AudioDevice& device : *list)
            if (!device.input && device.uid == uid)
                return devices.WriteVolume(device.id, volume);
    return ENODEV;
}

QString QVAudioDevices::OutputVolumeProblem(int status)
{
    if (status == ENODEV)
        return QStringLiteral("Setting the output volume is not available on this system");
    return QVFormat("the sound server refused the volume (error %d)", status);
}
