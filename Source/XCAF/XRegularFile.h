// Opening a file that must be a regular file, without ever blocking on what stands at the path.
//
// A plain open(2) of a FIFO waits for the other end, and one of a device may never return: the
// engine reads and appends to user-named paths on its main thread, so anyone who can rename in
// that folder could swap a FIFO in between a stat and the open and freeze it. These helpers open
// with O_NONBLOCK first (a FIFO or a device then opens or fails at once), check the descriptor
// itself with fstat, refuse anything but a regular file, and only then clear O_NONBLOCK. What is
// checked is what is read: there is no second lookup of the name.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "Platform/QVResult.h"

// An open descriptor, closed when it goes out of scope.
class XRegularFile
{
public:
    enum class Links
    {
        Follow,
        Refuse, // the last component must not be a symbolic link
    };

    XRegularFile() = default;
    ~XRegularFile();
    XRegularFile(XRegularFile&& other) noexcept;
    XRegularFile& operator=(XRegularFile&& other) noexcept;
    XRegularFile(const XRegularFile&) = delete;
    XRegularFile& operator=(const XRegularFile&) = delete;

    // `flags` are the access and creation flags (O_RDONLY, O_WRONLY | O_APPEND, O_CREAT | O_EXCL,
    // ...); O_CLOEXEC is always added. A failure names the path and the reason ("is not a regular
    // file", "is a folder", or the system's text).
    static QVResult<XRegularFile> Open(const QString& path, int flags, Links links, unsigned mode = 0644);

    int Descriptor() const { return mFd; }
    // The size when it was opened.
    qint64 Size() const { return mSize; }
    // Reads everything; fails without reading when the file is larger than `maximumSize`, and
    // stops at that bound should the file grow while it is read.
    QVResult<QByteArray> ReadAll(qint64 maximumSize);

private:
    explicit XRegularFile(int fd, qint64 size) : mFd(fd), mSize(size) {}
    int mFd = -1;
    qint64 mSize = 0;
};

// The whole contents of a small file: a regular file of at most `maximumSize` bytes.
QVResult<QByteArray> XReadRegularFile(const QString& path, qint64 maximumSize,
                                      XRegularFile::Links links = XRegularFile::Links::Follow);

// "12.3 MB" style text for a size in a failure message.
QString XFileSizeText(qint64 bytes);

// ---- Implementation (inline: small, and used by a few callers in several layers)

namespace XRegularFileDetail
{
inline QString ErrnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace XRegularFileDetail

inline XRegularFile::~XRegularFile()
{
    if (mFd >= 0)
        ::close(mFd);
}

inline XRegularFile::XRegularFile(XRegularFile&& other) noexcept : mFd(other.mFd), mSize(other.mSize)
{
    other.mFd = -1;
}

inline XRegularFile& XRegularFile::operator=(XRegularFile&& other) noexcept
{
    if (this != &other)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = other.mFd;
        mSize = other.mSize;
        other.mFd = -1;
    }
    return *this;
}

inline QVResult<XRegularFile> XRegularFile::Open(const QString& path, int flags, Links links, unsigned mode)
{
    const QByteArray native = QFile::encodeName(path);
    int openFlags = flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::Refuse)
        openFlags |= O_NOFOLLOW;
    int fd;
    do
        fd = ::open(native.constData(), openFlags, mode_t(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        const int code = errno;
        // A FIFO opened for writing with nobody reading answers ENXIO, a link refused ELOOP.
        if (code == ENXIO || code == ELOOP || code == EISDIR)
            return QVFailure(QStringLiteral("%1 is not a regular file").arg(path));
        return QVFailure(QStringLiteral("%1: %2").arg(path, XRegularFileDetail::ErrnoText(code)));
    }
    XRegularFile file(fd, 0);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return QVFailure(QStringLiteral("%1: %2").arg(path, XRegularFileDetail::ErrnoText(errno)));
    if (!S_ISREG(info.st_mode))
        return QVFailure(QStringLiteral("%1 is not a regular file").arg(path));
    const int current = ::fcntl(fd, F_GETFL);
    if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0)
        return QVFailure(QStringLiteral("%1: %2").arg(path, XRegularFileDetail::ErrnoText(errno)));
    file.mSize = qint64(info.st_size);
    return file;
}

inline QVResult<QByteArray> XRegularFile::ReadAll(qint64 maximumSize)
{
    if (mSize > maximumSize)
        return QVFailure(QStringLiteral("the file is %1, more than the %2 that are read")
                             .arg(XFileSizeText(mSize), XFileSizeText(maximumSize)));
    QByteArray bytes;
    bytes.resize(qsizetype(mSize));
    qint64 done = 0;
    for (;;)
    {
        if (done == bytes.size())
        {
            // The file may have grown since it was measured: read on, but never past the bound.
            if (done >= maximumSize)
            {
                char probe;
                const ssize_t more = ::read(mFd, &probe, 1);
                if (more > 0)
                    return QVFailure(QStringLiteral("the file grew past the %1 that are read")
                                         .arg(XFileSizeText(maximumSize)));
                if (more < 0 && errno == EINTR)
                    continue;
                if (more < 0)
                    return QVFailure(XRegularFileDetail::ErrnoText(errno));
                break;
            }
            bytes.resize(qsizetype(std::min<qint64>(maximumSize, done + std::max<qint64>(done, 64 * 1024))));
        }
        const ssize_t got = ::read(mFd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QVFailure(XRegularFileDetail::ErrnoText(errno));
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(qsizetype(done));
    return bytes;
}

inline QVResult<QByteArray> XReadRegularFile(const QString& path, qint64 maximumSize, XRegularFile::Links links)
{
    QVResult<XRegularFile> file = XRegularFile::Open(path, O_RDONLY, links);
    if (!file)
        return QVFailure(file.error());
    QVResult<QByteArray> bytes = file.value().ReadAll(maximumSize);
    if (!bytes)
        return QVFailure(QStringLiteral("%1: %2").arg(path, bytes.error()));
    return bytes;
}

inline QString XFileSizeText(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < 4)
    {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', value < 10 ? 1 : 0), QLatin1String(units[unit]));
}
