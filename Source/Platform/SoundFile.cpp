#include "Platform/SoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include "Platform/Platform.h"
#include "Platform/SharedLibrary.h"

namespace Platform
{
namespace
{
struct LibSndfile
{
    decltype(&sf_open_virtual) open = nullptr;
    decltype(&sf_readf_float) readFloat = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) error = nullptr;
};

QString sLibSndfileProblem;

// nullptr when the library cannot be opened (logged once). Kept for the life of the process:
// a sound still playing at exit closes its file while the statics go, in whatever order they
// were first used.
const LibSndfile* SndfileLibrary()
{
    static const LibSndfile* const functions = []() -> const LibSndfile* {
        SharedLibrary library("libsndfile.so.1");
        auto found = std::make_unique<LibSndfile>();
        if (library.Resolve("sf_open_virtual", found->open) && library.Resolve("sf_readf_float", found->readFloat) &&
            library.Resolve("sf_close", found->close) && library.Resolve("sf_strerror", found->error))
            return found.release();
        sLibSndfileProblem = library.Error();
        Log("always", QStringLiteral("Playing sound files is not available on this system: ") + library.Error());
        return nullptr;
    }();
    return functions;
}

} // namespace

// The descriptor as libsndfile's virtual I/O: reads and seeks only, never a write.
struct SoundFileDescriptor
{
    int fd = -1;
    int64_t size = 0;
};

namespace
{
sf_count_t DescriptorLength(void* data)
{
    return static_cast<SoundFileDescriptor*>(data)->size;
}

sf_count_t DescriptorSeek(sf_count_t offset, int whence, void* data)
{
    return ::lseek(static_cast<SoundFileDescriptor*>(data)->fd, offset, whence);
}

sf_count_t DescriptorRead(void* buffer, sf_count_t count, void* data)
{
    const int fd = static_cast<SoundFileDescriptor*>(data)->fd;
    sf_count_t total = 0;
    while (total < count)
    {
        const ssize_t got = ::read(fd, static_cast<char*>(buffer) + total, size_t(count - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

sf_count_t DescriptorWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t DescriptorTell(void* data)
{
    return ::lseek(static_cast<SoundFileDescriptor*>(data)->fd, 0, SEEK_CUR);
}
} // namespace

struct SoundFile::Handle
{
    SoundFileDescriptor descriptor;
    SNDFILE* file = nullptr;
    ~Handle()
    {
        if (file)
            SndfileLibrary()->close(file);
        if (descriptor.fd >= 0)
            ::close(descriptor.fd);
    }
};

QVResult<std::unique_ptr<SoundFile>> SoundFile::Open(const QString& path)
{
    const LibSndfile* library = SndfileLibrary();
    if (!library)
        return QVFailure(QStringLiteral("Playing sound files is not available on this system: ") + sLibSndfileProblem);
    auto handle = std::make_unique<Handle>();
    // Non-blocking, so a FIFO's open cannot wait for a writer; only a regular file is read.
    handle->descriptor.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle->descriptor.fd < 0)
        return QVFailure(QStringLiteral("%1 cannot be opened: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    struct stat status
    {
    };
    if (::fstat(handle->descriptor.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return QVFailure(QStringLiteral("%1 is not a file").arg(path));
    if (status.st_size > kMaxBytes)
        return QVFailure(QStringLiteral("%1 is larger than 256 MB").arg(path));
    ::fcntl(handle->descriptor.fd, F_SETFL, ::fcntl(handle->descriptor.fd, F_GETFL) & ~O_NONBLOCK);
    handle->descriptor.size = status.st_size;

    SF_VIRTUAL_IO io{DescriptorLength, DescriptorSeek, DescriptorRead, DescriptorWrite, DescriptorTell};
    SF_INFO info{};
    handle->file = library->open(&io, SFM_READ, &info, &handle->descriptor);
    if (!handle->file)
        return QVFailure(
            QStringLiteral("%1 is not a sound file: %2").arg(path, QString::fromUtf8(library->error(nullptr))));
    // The library's own checks leave these to the caller: the stream they would make must exist.
    if (info.channels < 1 || info.channels > 32 || info.samplerate < 1 || info.samplerate > 768000 || info.frames < 0)
        return QVFailure(QStringLiteral("%1 has a sound format that cannot be played").arg(path));
    if (double(info.frames) / info.samplerate > kMaxSeconds)
        return QVFailure(QStringLiteral("%1 is longer than 24 hours").arg(path));

    std::unique_ptr<SoundFile> sound(new SoundFile);
    sound->mHandle = std::move(handle);
    sound->mName = QFileInfo(path).fileName();
    sound->mRate = info.samplerate;
    sound->mChannels = info.channels;
    sound->mFrames = info.frames;
    return sound;
}

SoundFile::~SoundFile() = default;

int64_t SoundFile::Read(float* samples, int64_t frames)
{
    // Never past the length checked at the open, whatever the file's data goes on to say.
    frames = std::min(frames, mFrames - mDecoded);
    if (!mHandle || frames <= 0)
        return 0;
    const sf_count_t got = SndfileLibrary()->readFloat(mHandle->file, samples, frames);
    if (got <= 0)
        return 0;
    mDecoded += got;
    return got;
}
} // namespace Platform
