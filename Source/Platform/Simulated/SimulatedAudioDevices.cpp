#include "Platform/Simulated/SimulatedAudioDevices.h"

#include <cerrno>

#include "Platform/Platform.h"

namespace Platform
{
std::optional<std::vector<AudioDevice>> SimulatedAudioDevices::List()
{
    if (unreadable)
        return std::nullopt;
    return devices;
}

AudioDevices::Status SimulatedAudioDevices::SetDefaultDevice(bool input, const QString& uid)
{
    if (setDefaultFailure)
        return setDefaultFailure;
    if (input)
        defaultInput = uid;
    else
        SwitchDefaultOutput(uid);
    return 0;
}

AudioDevices::Status SimulatedAudioDevices::ReadMute(uint32_t outputId, bool& state)
{
    if (readMuteFailure)
        return readMuteFailure;
    const auto found = muted.find(outputId);
    if (found == muted.end())
        return EINVAL;
    state = found->second;
    return 0;
}

AudioDevices::Status SimulatedAudioDevices::WriteMute(uint32_t outputId, bool state)
{
    if (writeMuteFailure)
        return writeMuteFailure;
    muted[outputId] = state;
    return 0;
}

int SimulatedAudioDevices::Observe(std::function<void(const Change&)> observer)
{
    mObservers[++mNextToken] = std::move(observer);
    return mNextToken;
}

void SimulatedAudioDevices::SwitchDefaultOutput(const QString& uid)
{
    defaultOutput = uid;
    Report({.defaultOutput = true});
}

void SimulatedAudioDevices::ChangePort(uint32_t outputId, std::optional<QString> port)
{
    for (AudioDevice& device : devices)
        if (!device.input && device.id == outputId)
            device.activePort = std::move(port);
    Report({.input = false, .id = outputId});
}

void SimulatedAudioDevices::Report(const Change& change)
{
    // As from a server: after the caller returns to the main loop.
    RunOnMainThread(
        [this, alive = std::weak_ptr<bool>(mAlive), change, tokens = [this] {
            std::vector<int> tokens;
            for (const auto& entry : mObservers)
                tokens.push_back(entry.first);
            return tokens;
        }()]
        {
            if (alive.expired())
                return;
            for (const int token : tokens)
                if (const auto found = mObservers.find(token); found != mObservers.end())
                    found->second(change);
        });
}
} // namespace Platform
