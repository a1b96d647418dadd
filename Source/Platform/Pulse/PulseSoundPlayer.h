// Sounds through the pulse server (PipeWire's pulse server speaks the same protocol): each
// interface sound's WAV is uploaded once into the server's sample cache and played from there, so
// a play is one small request, answered by the server before Play returns; sound files and
// synthesised samples are playback streams of their own. It uses the process's one pulse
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
    QVResult<std::shared_ptr<SoundStream>> PlayFile(std::unique_ptr<SoundFile> file,
                                                    const SoundStreamOptions& options) override;
    QVResult<std::shared_ptr<SampleStream>> OpenSamples(const QString& name, int rate, int channels,
                                                        const SoundStreamOptions& options) override;

    struct Samples;

private:
    explicit PulseSoundPlayer(std::unique_ptr<Samples> samples);
    std::unique_ptr<Samples> mSamples;
};
} // namespace Platform
