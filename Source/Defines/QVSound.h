// A sound played from WAV bytes made ready once (interface sounds) or from a sound file played
// as a stream of its own on a chosen output, and the hold that keeps one alive until it has
// finished, so a caller may start a sound and drop it at once. A sound that goes stops playing.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"
#include "Platform/SoundPlayer.h"

namespace Platform
{
class SoundFile;
}

class QVSound
{
public:
    // nullptr when the bytes are not a WAV the player takes.
    static std::shared_ptr<QVSound> FromWAV(const QString& name, const QByteArray& wav);
    // The sound file at `path` (already tilde-expanded), checked and ready to play; why not when
    // it cannot be opened or is not a sound file.
    static QVResult<std::shared_ptr<QVSound>> FromFile(const QString& path);
    ~QVSound();
    QVSound(const QVSound&) = delete;
    QVSound& operator=(const QVSound&) = delete;

    // Seconds of sound: from the WAV's format and data size, or the file's frame count.
    double Duration() const { return mDuration; }
    // Before Play, for a file: the output's uid (empty: the system's choice) and the level (1 is
    // the file's own; above 1 is louder).
    void SetPlaybackDeviceIdentifier(const QString& uid) { mOptions.output = uid; }
    void SetVolume(double volume) { mOptions.volume = volume; }
    bool Play();
    void Stop();
    // A file plays until all of it has been heard.
    bool IsPlaying() const;

private:
    QVSound(uint32_t id, double duration);
    explicit QVSound(std::unique_ptr<Platform::SoundFile> file);
    uint32_t mId = 0;
    double mDuration = 0;
    bool mPlaying = false;
    std::unique_ptr<Platform::SoundFile> mFile;
    Platform::SoundStreamOptions mOptions;
    std::shared_ptr<Platform::SoundStream> mStream;
};

namespace qvr
{
// Keeps `sound` for its duration plus one second, then stops it, on the main thread.
void strongHoldUntilFinished(const std::shared_ptr<QVSound>& sound);
// Starts `sound` and holds it that way.
void playAsyncronouslyAndHoldUntilFinished(const std::shared_ptr<QVSound>& sound);
} // namespace qvr
