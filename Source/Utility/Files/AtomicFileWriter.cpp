#include "Utility/Files/AtomicFileWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "XCAF/XErrorHandler.h"

namespace
{
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QVFailure Failure(int error)
{
    return QVFailure(QString::fromLocal8Bit(std::strerror(error ? error : EIO)));
}

// The rename is on disk only once its folder is; a failure here loses nothing written.
void SyncFolderOf(const QString& path)
{
    const int folder =
        ::open(Native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}
} // namespace

PendingFile::PendingFile(PendingFile&& other) noexcept
    : mTemporary(std::exchange(other.mTemporary, QByteArray())), mFolder(other.mFolder)
{
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other)
    {
        Discard();
        mTemporary = std::exchange(other.mTemporary, QByteArray());
        mFolder = other.mFolder;
    }
    return *this;
}

PendingFile::~PendingFile()
{
    Discard();
}

void PendingFile::Discard()
{
    if (mTemporary.isEmpty())
        return;
    if (mFolder)
        QDir(QFile::decodeName(mTemporary)).removeRecursively();
    else
        ::unlink(mTemporary.constData());
    mTemporary.clear();
}

QVResult<void> PendingFile::Place(const QString& path)
{
    const QByteArray target = Native(path);
    if (::renameat2(AT_FDCWD, mTemporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0)
    {
        if (errno != EINVAL && errno != ENOSYS)
            return Failure(errno);
        // A file system without the flag: the destination was cleared just before.
        struct stat info
        {
        };
        if (::lstat(target.constData(), &info) == 0)
            return Failure(EEXIST);
        if (::rename(mTemporary.constData(), target.constData()) != 0)
            return Failure(errno);
    }
    mTemporary.clear();
    SyncFolderOf(path);
    return {};
}

QVResult<void> PendingFile::Replace(const QString& path)
{
    if (::rename(mTemporary.constData(), Native(path).constData()) != 0)
        return Failure(errno);
    mTemporary.clear();
    SyncFolderOf(path);
    return {};
}

namespace AtomicFileWriter
{
QByteArray TemporaryTemplate(const QString& path)
{
    const QFileInfo info(path);
    return Native(info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
}

void RemoveTemporariesBefore(const QString& path, const QByteArray& prefix, time_t before)
{
    const QFileInfo info(path);
    const QByteArray start = prefix + Native(info.fileName()) + '.';
    DIR* folder = ::opendir(Native(info.absolutePath()).constData());
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder))
    {
        const QByteArray name(entry->d_name);
        if (name.size() != start.size() + 6 || !name.startsWith(start))
            continue;
        const QByteArray suffix = name.mid(start.size());
        if (!std::all_of(suffix.cbegin(), suffix.cend(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        struct stat entryInfo
        {
        };
        if (::fstatat(::dirfd(folder), entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(entryInfo.st_mode) || entryInfo.st_uid != ::geteuid() || entryInfo.st_mtime >= before)
            continue;
        QVLog("ChunkedFile", "Removing the stale temporary file %@", QFile::decodeName(name));
        ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

bool WriteAll(int fd, std::span<const QByteArray> pieces)
{
    // Handed over together, the bytes are kept in large blocks of the page cache, which the next
    // read copies out markedly quicker than the same bytes written a piece at a time.
    std::vector<iovec> batch;
    size_t piece = 0;
    qsizetype offset = 0; // into pieces[piece], after a short write
    while (piece < pieces.size())
    {
        batch.clear();
        for (size_t i = piece; i < pieces.size() && batch.size() < size_t(IOV_MAX); ++i)
        {
            const qsizetype skip = i == piece ? offset : 0;
            if (pieces[i].size() > skip)
                batch.push_back(
                    {const_cast<char*>(pieces[i].constData()) + skip, size_t(pieces[i].size() - skip)});
        }
        if (batch.empty())
            return true;
        const ssize_t written = ::writev(fd, batch.data(), int(batch.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;
            return false;
        }
        // Step over what went out, whole pieces first.
        size_t left = size_t(written);
        while (piece < pieces.size() && left >= size_t(pieces[piece].size() - offset))
        {
            left -= size_t(pieces[piece].size() - offset);
            offset = 0;
            ++piece;
        }
        offset += qsizetype(left);
    }
    return true;
}

QVResult<PendingFile> WriteBeside(const QString& path, std::span<const QByteArray> pieces, mode_t mode)
{
    QByteArray temporary = TemporaryTemplate(path);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Failure(errno);
    PendingFile pending(temporary, false);
    // Synced before it can replace anything: after a crash the path holds the old file or the
    // whole new one.
    bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, pieces) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (!written)
        return Failure(error);
    return pending;
}

QVResult<void> Write(const QString& path, std::span<const QByteArray> pieces, mode_t mode)
{
    QVResult<PendingFile> pending = WriteBeside(path, pieces, mode);
    if (!pending)
        return QVFailure(pending.error());
    return pending->Replace(path);
}
} // namespace AtomicFileWriter
