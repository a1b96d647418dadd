// Interface sounds: short WAV files made ready once (so the first play has no delay) and played
// without waiting. The engine installs the real player when its facility answers at start; the
// default player plays nothing and says so once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual QString Name() const = 0;
    // Makes `wav` ready to play under `name`; the id plays it.
    virtual QVResult<uint32_t> Create(const QString& name, const QByteArray& wav) = 0;
    // Starts playing and returns at once.
    virtual QVResult<void> Play(uint32_t id) = 0;

    static SoundPlayer& Current();
    // nullptr restores the player that plays nothing.
    static void Install(std::shared_ptr<SoundPlayer> player);
    // The pulse server at `server` (empty: the session's default server) when it answers, else
    // the player that plays nothing; logs which.
    static std::shared_ptr<SoundPlayer> Choose(const QString& server = QString());
};

class NoSoundPlayer final : public SoundPlayer
{
public:
    QString Name() const override { return QStringLiteral("none"); }
    QVResult<uint32_t> Create(const QString& name, const QByteArray& wav) override;
    QVResult<void> Play(uint32_t id) override;
};

// Records what was created and played, for tests and the simulated desktop.
class SimulatedSoundPlayer final : public SoundPlayer
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<uint32_t> Create(const QString& name, const QByteArray& wav) override;
    QVResult<void> Play(uint32_t id) override;

    std::vector<QString> created;
    std::vector<QString> played;
};
} // namespace Platform
