// A playback stream of its own on the process's one pulse connection: a sound file fed from the
// Sound queue as the server asks for more, or samples written as a synthesiser makes them. The
// server keeps about a fifth of a second buffered, so a sound starts soon and stops at once.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Platform/SoundPlayer.h"

struct pa_stream;
struct pa_operation;

namespace Platform
{
class PulseConnection;

class PulsePlaybackStream final : public SampleStream, public std::enable_shared_from_this<PulsePlaybackStream>
{
public:
    // A stream of `channels` interleaved samples at `rate`: floats when `floats` (a file the Sound
    // queue feeds), else 16-bit samples written as they are made, which start playing with the
    // first few. On the output options.output when the server has it, at options.volume.
    // Connected and ready when this answers, unless options.answerWhileConnecting.
    static QVResult<std::shared_ptr<PulsePlaybackStream>> Open(std::shared_ptr<PulseConnection> connection,
                                                               const QString& name, int rate, int channels,
                                                               bool floats, const SoundStreamOptions& options);
    ~PulsePlaybackStream() override;

    // Plays `file` from its start: it is read on the Sound queue whenever the server asks.
    void Feed(std::unique_ptr<SoundFile> file);

    bool IsPlaying() override;
    void Stop() override;
    bool Write(const int16_t* samples, size_t count) override;
    void Finish() override;

    // The server's index of the stream (its sink input).
    uint32_t Index();
    // The server's latency of the stream (what is buffered and on its way to the output), in
    // microseconds; -1 when it is not known yet.
    int64_t Latency();

    struct Callbacks;

private:
    PulsePlaybackStream() = default;
    // Sound queue: decodes and writes what the server asks for.
    void Fill();
    // Under the loop's lock.
    bool WriteLocked(const void* data, size_t bytes);
    void FinishLocked();
    bool GoodLocked() const;
    // Being made or ready: the server has it (or will), so a stop must disconnect it.
    bool LiveLocked() const;

    std::shared_ptr<PulseConnection> mConnection;
    pa_stream* mStream = nullptr;
    pa_operation* mDrain = nullptr;
    size_t mFrameBytes = 0;
    bool mFinished = false;            // under the lock
    std::atomic<bool> mDrained{false};
    std::atomic<bool> mStopped{false};
    std::atomic<bool> mFillQueued{false};
    std::unique_ptr<SoundFile> mFile;  // Sound queue only, once fed
    std::vector<float> mBuffer;        // Sound queue only
};
} // namespace Platform
