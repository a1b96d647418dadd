// A sound file decoded by libsndfile (WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3), opened when a
// file is first played rather than linked: most runs never play one. The file's bytes are
// untrusted: the library reads them only through a descriptor this class opened (so the path is
// resolved once, and a FIFO or device is refused before anything blocks on it), and files larger
// or longer than the bounds below are refused before any sample is decoded.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{
class SoundFile
{
public:
    static constexpr int64_t kMaxBytes = int64_t(256) << 20;
    static constexpr double kMaxSeconds = 24 * 60 * 60;

    // The file at `path` (no tilde: callers expand it), ready to decode; a failure says why.
    static QVResult<std::unique_ptr<SoundFile>> Open(const QString& path);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    int Rate() const { return mRate; }
    int Channels() const { return mChannels; }
    int64_t Frames() const { return mFrames; }
    double Duration() const { return mRate > 0 ? double(mFrames) / mRate : 0; }
    // The file's name, for the server's list of streams.
    const QString& Name() const { return mName; }

    // Decodes up to `frames` frames into `samples` (interleaved floats, Channels() a frame); the
    // frames decoded, 0 at the end or on a damaged file.
    int64_t Read(float* samples, int64_t frames);

    struct Handle;

private:
    SoundFile() = default;
    std::unique_ptr<Handle> mHandle;
    QString mName;
    int mRate = 0;
    int mChannels = 0;
    int64_t mFrames = 0;
    int64_t mDecoded = 0;
};
} // namespace Platform
