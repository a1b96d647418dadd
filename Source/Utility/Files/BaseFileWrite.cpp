#include "Utility/Files/BaseFileWrite.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "Utility/Files/AtomicFileWriter.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr qsizetype kBaseFileWriteBufferSize = 64 * 1024;

bool WriteAll(int fd, const char* bytes, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void BaseFileWrite::RemoveStaleTemporaries(const QString& path)
{
    AtomicFileWriter::RemoveTemporariesBefore(path, QByteArray(), ::time(nullptr) - 60);
}

BaseFileWrite::BaseFileWrite(const QString& path) : mPath(path)
{
    if (path.isEmpty())
    {
        SetError();
        return;
    }
    const QFileInfo info(path);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + info.fileName() + ".XXXXXX");
    mFileDescriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (mFileDescriptor == -1)
    {
        QVLog("ChunkedFile", "BaseFileWrite cannot create temporary file for %@ errno %d", path, errno);
        SetError();
        return;
    }
    mTemporaryPath = QFile::decodeName(pattern);
    mBuffer.reserve(kBaseFileWriteBufferSize);
}

BaseFileWrite::~BaseFileWrite()
{
    Close();
}

void BaseFileWrite::Flush()
{
    if (mBuffer.isEmpty())
        return;
    if (!Error() && !WriteAll(mFileDescriptor, mBuffer.constData(), static_cast<size_t>(mBuffer.size())))
        SetError();
    mBuffer.clear();
}

void BaseFileWrite::Write(const void* bytes, unsigned length)
{
    if (length == 0 || Error())
        return;
    if (mFileDescriptor == -1)
    {
        QVAssertFailed("mFileDescriptor != -1");
        return;
    }
    if (mBuffer.size() + static_cast<qsizetype>(length) > kBaseFileWriteBufferSize)
    {
        Flush();
        if (Error())
            return;
        if (static_cast<qsizetype>(length) >= kBaseFileWriteBufferSize)
        {
            if (!WriteAll(mFileDescriptor, static_cast<const char*>(bytes), length))
                SetError();
            return;
        }
    }
    mBuffer.append(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

void BaseFileWrite::Close()
{
    if (mFileDescriptor != -1)
    {
        Flush();
        if (!Error() && ::fsync(mFileDescriptor) != 0)
            SetError();
        if (::close(mFileDescriptor) != 0)
            SetError();
        mFileDescriptor = -1;
    }
    if (!mTemporaryPath)
        return;
    const QByteArray temporary = QFile::encodeName(*mTemporaryPath);
    if (!Error())
    {
        if (::rename(temporary.constData(), QFile::encodeName(mPath).constData()) == 0)
            SyncFolder(QFileInfo(mPath).absolutePath());
        else
        {
            QVLog("ChunkedFile", "BaseFileWrite cannot replace %@ errno %d", mPath, errno);
            SetError();
        }
    }
    if (Error())
        ::unlink(temporary.constData());
    mTemporaryPath.reset();
}

bool BaseFileWrite::IsOpen()
{
    return mFileDescriptor != -1;
}
