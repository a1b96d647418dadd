// Interface sounds through the pulse server (PipeWire's pulse server speaks the same protocol):
// each WAV is uploaded once into the server's sample cache and played from there, so a play is
// one small request, answered by the server before Play returns. It uses the process's one pulse
// connection.
#pragma once

#include <memory>

#include "Platform/SoundPlayer.h"

namespace Platform
{
class PulseSoundPlayer final : public SoundPlayer
{
public:
    // `server`: the server address (empty: the default server). Fails when no server answers.
    static QVResult<std::shared_ptr<PulseSoundPlayer>> Connect(const QString& server);
    ~PulseSoundPlayer() override;

    QString Name() const override { return QStringLiteral("pulse"); }
    QVResult<uint32_t> Create(const QString& name, const QByteArray& wav) override;
    QVResult<void> Play(uint32_t id) override;

    struct Samples;

private:
    explicit PulseSoundPlayer(std::unique_ptr<Samples> samples);
    std::unique_ptr<Samples> mSamples;
};
} // namespace Platform
