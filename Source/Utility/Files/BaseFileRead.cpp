#include "Utility/Files/BaseFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "XCAF/XErrorHandler.h"

namespace
{
constexpr size_t kBufferSize = 64 * 1024;
}

BaseFileRead::BaseFileRead(const QString& path)
{
    if (path.isEmpty())
    {
        SetError();
        return;
    }
    mFileDescriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (mFileDescriptor == -1)
        SetError();
    else
        mBuffer.resize(kBufferSize);
}

BaseFileRead::~BaseFileRead()
{
    Close();
}

bool BaseFileRead::Fill()
{
    for (;;)
    {
        const ssize_t got = ::read(mFileDescriptor, mBuffer.data(), mBuffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        mBufferStart = 0;
        mBufferEnd = static_cast<size_t>(got);
        return true;
    }
}

void BaseFileRead::Read(void* buffer, unsigned length)
{
    if (length == 0 || Error())
        return;
    if (mFileDescriptor == -1)
    {
        QVAssertFailed("mFileDescriptor != -1");
        return;
    }
    char* out = static_cast<char*>(buffer);
    size_t wanted = length;
    while (wanted > 0)
    {
        if (mBufferStart == mBufferEnd)
        {
            // Large pieces go straight into the caller's buffer.
            if (wanted >= mBuffer.size())
            {
                const ssize_t got = ::read(mFileDescriptor, out, wanted);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                {
                    SetError();
                    return;
                }
                out += got;
                wanted -= static_cast<size_t>(got);
                continue;
            }
            if (!Fill())
            {
                SetError();
                return;
            }
        }
        const size_t take = std::min(wanted, mBufferEnd - mBufferStart);
        std::memcpy(out, mBuffer.data() + mBufferStart, take);
        mBufferStart += take;
        out += take;
        wanted -= take;
    }
}

void BaseFileRead::Seek(unsigned length)
{
    if (length == 0 || Error())
        return;
    const std::optional<uint64_t> remaining = Remaining();
    if (!remaining || *remaining < length)
    {
        SetError();
        return;
    }
    const size_t buffered = mBufferEnd - mBufferStart;
    if (length <= buffered)
    {
        mBufferStart += length;
        return;
    }
    const off_t skip = static_cast<off_t>(length - buffered);
    mBufferStart = mBufferEnd = 0;
    if (::lseek(mFileDescriptor, skip, SEEK_CUR) == -1)
        SetError();
}

void BaseFileRead::Close()
{
    if (mFileDescriptor == -1)
        return;
    if (::close(mFileDescriptor) != 0)
        SetError();
    mFileDescriptor = -1;
    mBufferStart = mBufferEnd = 0;
}

bool BaseFileRead::IsOpen()
{
    return mFileDescriptor != -1;
}

std::optional<uint64_t> BaseFileRead::Remaining()
{
    if (mFileDescriptor == -1)
        return 0;
    struct stat info;
    if (::fstat(mFileDescriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const off_t position = ::lseek(mFileDescriptor, 0, SEEK_CUR);
    if (position == -1)
        return std::nullopt;
    const uint64_t buffered = mBufferEnd - mBufferStart;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    const uint64_t pos = static_cast<uint64_t>(position);
    return (size > pos ? size - pos : 0) + buffered;
}
