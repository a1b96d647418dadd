// A sound played from WAV bytes, and the hold that keeps one alive until it has finished, so a
// caller may start a sound and drop it at once.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

class QVSound
{
public:
    // nullptr when the bytes are not a WAV the player takes.
    static std::shared_ptr<QVSound> FromWAV(const QString& name, const QByteArray& wav);

    // Seconds of sound, from the WAV's format and data size.
    double Duration() const { return mDuration; }
    bool Play();
    void Stop() { mPlaying = false; }
    bool IsPlaying() const { return mPlaying; }

private:
    QVSound(uint32_t id, double duration) : mId(id), mDuration(duration) {}
    uint32_t mId;
    double mDuration;
    bool mPlaying = false;
};

namespace qvr
{
// Keeps `sound` for its duration plus one second, then stops it, on the main thread.
void strongHoldUntilFinished(const std::shared_ptr<QVSound>& sound);
// Starts `sound` and holds it that way.
void playAsyncronouslyAndHoldUntilFinished(const std::shared_ptr<QVSound>& sound);
} // namespace qvr
