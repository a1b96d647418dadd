// Sound devices that tests set up and change: a list, the defaults, mute states, failure numbers
// to answer with, and change reports on the main thread as a server sends them.
#pragma once

#include <map>

#include "Platform/AudioDevices.h"

namespace Platform
{
class SimulatedAudioDevices final : public AudioDevices
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }

    std::optional<std::vector<AudioDevice>> List() override;
    QString DefaultDevice(bool input) override { return input ? defaultInput : defaultOutput; }
    Status SetDefaultDevice(bool input, const QString& uid) override;
    Status ReadMute(uint32_t outputId, bool& muted) override;
    Status WriteMute(uint32_t outputId, bool muted) override;
    int Observe(std::function<void(const Change&)> observer) override;
    void StopObserving(int token) override { mObservers.erase(token); }

    // Changes the default output and reports it.
    void SwitchDefaultOutput(const QString& uid);
    // Changes an output's active port and reports the device.
    void ChangePort(uint32_t outputId, std::optional<QString> port);

    std::vector<AudioDevice> devices;
    bool unreadable = false;
    QString defaultOutput;
    QString defaultInput;
    std::map<uint32_t, bool> muted;  // outputs without an entry have no mute state
    Status setDefaultFailure = 0;
    Status readMuteFailure = 0;
    Status writeMuteFailure = 0;

private:
    void Report(const Change& change);
    std::map<int, std::function<void(const Change&)>> mObservers;
    int mNextToken = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
} // namespace Platform
