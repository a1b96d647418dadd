// The sound devices as the device actions and tokens see them: listing the inputs or outputs,
// the selected device of a direction, choosing one, and muting an output. Devices come from the
// installed Platform::AudioDevices source. The sound server has no device of its own for alerts:
// the system output reads as the default output, and its mute is that device's. Failures are
// returned as texts; nothing throws. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

enum AudioDeviceDirectionType : int32_t
{
    kAudioDeviceDirectionInput = 0,
    kAudioDeviceDirectionOutput = 1,
    kAudioDeviceDirectionSystemOutput = 2,
};
inline constexpr const char* kAudioDeviceDirectionTypeNames[] = {"Input", "Output", "SystemOutput"};

enum AudioDeviceMuteType : int32_t
{
    kAudioDeviceMute = 0,
    kAudioDeviceUnmute = 1,
    kAudioDeviceToggle = 2,
};
inline constexpr const char* kAudioDeviceMuteTypeNames[] = {"Mute", "Unmute", "Toggle"};

// One device; immutable. `did` is the server's index of the device.
class QVAudioDeviceData
{
public:
    QVAudioDeviceData(QString name, QString uid, bool input, uint32_t did)
        : mName(std::move(name)), mUID(std::move(uid)), mInput(input), mDid(did)
    {
    }
    const QString& name() const { return mName; }
    const QString& uid() const { return mUID; }
    bool input() const { return mInput; }
    uint32_t did() const { return mDid; }
    // Outputs before inputs; then by name ignoring case in the user's locale; then by uid; then by
    // device number.
    int compare(const QVAudioDeviceData& other) const;
    bool operator==(const QVAudioDeviceData& other) const = default;

private:
    QString mName;
    QString mUID;
    bool mInput;
    uint32_t mDid;
};

class QVAudioDevices
{
public:
    // At most this many devices are looked at.
    static constexpr size_t kMaxDevices = 100;

    // The inputs for Input, the outputs otherwise, sorted; nullopt when they cannot be read.
    static std::optional<std::vector<QVAudioDeviceData>> Devices(AudioDeviceDirectionType direction);
    // The selected device of the direction.
    static std::optional<QVAudioDeviceData> Device(AudioDeviceDirectionType direction);
    // Makes the device with `uid` (or that name, ignoring case) the direction's default: an error
    // text, or nullopt when done.
    static std::optional<QString> SetDevice(AudioDeviceDirectionType direction, const std::optional<QString>& uid);
    // Mutes, unmutes or toggles the output with that uid or name, the selected output, or the
    // selected system output.
    static std::optional<QString> SetOutputDeviceMute(const std::optional<QString>& uidOrName, AudioDeviceMuteType mute);
    static std::optional<QString> SetOutputDeviceMute(AudioDeviceMuteType mute);
    static std::optional<QString> SetSystemOutputDeviceMute(AudioDeviceMuteType mute);
    // Sets the selected output's volume, 0 (silent) to 1 (its normal level): 0 when done, ENODEV
    // when there is no output, else the server's error number. It waits for the sound server, so
    // callers run it on a worker (the one call here that may).
    static int SetOutputVolume(double volume);
    // What a failure number of SetOutputVolume means, for the callers' log lines.
    static QString OutputVolumeProblem(int status);

    // Among the inputs or outputs: the first whose uid is `text`, else the first whose name is
    // `text` ignoring case; nullopt for none. (The server numbers devices from 0, so 0 is a device
    // here.)
    static std::optional<uint32_t> FindDevice(bool input, const std::optional<QString>& text);
};
