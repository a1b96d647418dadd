// The sound devices of the pulse server, on the process's one pulse connection: sinks are the
// outputs, sources that do not monitor a sink the inputs; the server's default sink and source
// are the defaults. Requests wait for the server's answer (bounded); changes arrive through the
// connection's subscription, on the main thread.
#pragma once

#include "Platform/AudioDevices.h"

namespace Platform
{
class PulseConnection;

class PulseAudioDevices final : public AudioDevices
{
public:
    // `server`: the server's address (empty: the default server). Fails when none answers.
    static QVResult<std::shared_ptr<PulseAudioDevices>> Connect(const QString& server);

    QString Name() const override { return QStringLiteral("pulse"); }
    std::optional<std::vector<AudioDevice>> List() override;
    QString DefaultDevice(bool input) override;
    Status SetDefaultDevice(bool input, const QString& uid) override;
    Status ReadMute(uint32_t outputId, bool& muted) override;
    Status WriteMute(uint32_t outputId, bool muted) override;
    Status WriteVolume(uint32_t outputId, double volume) override;
    int Observe(std::function<void(const Change&)> observer) override;
    void StopObserving(int token) override;

private:
    explicit PulseAudioDevices(std::shared_ptr<PulseConnection> connection) : mConnection(std::move(connection)) {}
    std::shared_ptr<PulseConnection> mConnection;
};
} // namespace Platform
