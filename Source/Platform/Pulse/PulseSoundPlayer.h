// Interface sounds through the pulse server (PipeWire's pulse server speaks the same protocol):
// each WAV is uploaded once into the server's sample cache and played from there, so a play is
// one small request. One connection for the process, run by its own threaded main loop.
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

    struct Connection;

private:
    explicit PulseSoundPlayer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> mConnection;
};
} // namespace Platform
