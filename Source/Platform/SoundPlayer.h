// Sounds: interface sounds (short WAV files made ready once, so the first play has no delay, and
// played without waiting), sound files and synthesised samples played as streams of their own on
// a chosen output, and the system beep. The engine installs the real player when its facility
// answers at start; the default player plays nothing and says so once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{
class SoundFile;
struct SimulatedSamples;
class XDispatchQueue;

// A sound playing as a stream of its own.
class SoundStream
{
public:
    virtual ~SoundStream() = default;
    // True until every sample has been heard, the stream was stopped, or it failed.
    virtual bool IsPlaying() = 0;
    // Stops at once and takes the stream off the output; nothing more is heard.
    virtual void Stop() = 0;
};

// A stream of 16-bit samples written as they are made.
class SampleStream : public SoundStream
{
public:
    // Queues `count` samples, waiting (bounded) while the output's buffer is full; false once the
    // stream is stopped or broken.
    virtual bool Write(const int16_t* samples, size_t count) = 0;
    // No more samples come: the stream plays what it has and then stops playing.
    virtual void Finish() = 0;
};

struct SoundStreamOptions
{
    // The output's uid; empty, or an output that is not there, leaves the system's choice.
    QString output{};
    // 1 is the sound's own level; above 1 is louder.
    double volume = 1;
    // A sample stream answers while the server is still making it (its first write waits), so a
    // caller can prepare its first samples meanwhile instead of waiting a round trip first.
    bool answerWhileConnecting = false;
};

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual QString Name() const = 0;
    // Makes `wav` ready to play under `name`; the id plays it.
    virtual QVResult<uint32_t> Create(const QString& name, const QByteArray& wav) = 0;
    // Starts playing and returns at once.
    virtual QVResult<void> Play(uint32_t id) = 0;
    // Plays the file from its start; the stream answers whether it still plays.
    virtual QVResult<std::shared_ptr<SoundStream>> PlayFile(std::unique_ptr<SoundFile> file,
                                                            const SoundStreamOptions& options);
    // A stream of `channels` interleaved samples at `rate` a second, named `name` on the server.
    virtual QVResult<std::shared_ptr<SampleStream>> OpenSamples(const QString& name, int rate, int channels,
                                                                const SoundStreamOptions& options);

    // The queue that reads sound files ("com.tollmere.quavrel.Sound").
    static XDispatchQueue& Queue();
    // The system beep: the sound theme's bell on the default output, else the X server's bell.
    // Returns at once; any thread.
    static void Beep();

    static SoundPlayer& Current();
    // The same, kept alive for a caller on another thread.
    static std::shared_ptr<SoundPlayer> CurrentShared();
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

// Records what was created and played, for tests and the simulated desktop: file streams play
// until stopped, sample streams until finished, and the samples written are kept.
class SimulatedSoundPlayer final : public SoundPlayer
{
public:
    SimulatedSoundPlayer();
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<uint32_t> Create(const QString& name, const QByteArray& wav) override;
    QVResult<void> Play(uint32_t id) override;
    QVResult<std::shared_ptr<SoundStream>> PlayFile(std::unique_ptr<SoundFile> file,
                                                    const SoundStreamOptions& options) override;
    QVResult<std::shared_ptr<SampleStream>> OpenSamples(const QString& name, int rate, int channels,
                                                        const SoundStreamOptions& options) override;
    // Every sample written to its sample streams, in order, as bytes (any thread).
    QByteArray WrittenSamples() const;

    std::vector<QString> created;
    std::vector<QString> played;

private:
    std::shared_ptr<SimulatedSamples> mSamples;
};
} // namespace Platform
