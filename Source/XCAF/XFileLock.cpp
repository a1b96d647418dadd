#include "XCAF/XFileLock.h"
#include "XCAF/XLockPolling.h"

#include <cerrno>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Seconds between 1 January 1970 and 1 January 2001.
constexpr double kAbsoluteTimeOffset = 978307200.0;

std::optional<timespec> FolderDate(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_mtim;
}

QDateTime ToDateTime(const timespec& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}
} // namespace

std::unique_ptr<XFileLock> XFileLock::lockWithPath(const QString& path)
{
    return std::make_unique<XFileLock>(path);
}

XFileLock::XFileLock(const QString& path) : i_path(path)
{
    QVAssertText(!path.isEmpty(), "path");
}

XFileLock::~XFileLock()
{
    if (i_myLockDate)
        unlock();
}

bool XFileLock::tryLock()
{
    if (i_path.isEmpty())
        return false;
    const QString parent = QFileInfo(i_path).absolutePath();
    if (!QFileInfo(parent).isDir())
        Platform::CreateFolderWithParents(parent, 0755);
    if (::mkdir(QFile::encodeName(i_path).constData(), 0755) != 0)
        return false;
    i_myLockDate = FolderDate(i_path);
    QVAssert(i_myLockDate);
    return i_myLockDate.has_value();
}

bool XFileLock::tryLockFor(double seconds)
{
    Platform::Clock& clock = Platform::Clock::Get();
    const double start = clock.EventTime();
    if (const auto took = XPollForLock([this] { return tryLock(); }, start, seconds))
    {
        if (*took > 0.1)
            QVLog("always", "File lock took more %.2f seconds", *took);
        return true;
    }
    QVLog("always", "File lock failed after %.2f seconds", clock.EventTime() - start);
    return false;
}

bool XFileLock::tryThenBreakLockFor(double seconds)
{
    while (!tryLockFor(seconds))
        breakLockOlderThan(seconds);
    return true;
}

void XFileLock::breakLockOlderThan(double seconds)
{
    if (i_myLockDate)
    {
        QVAssertFailed("!i_myLockDate");
        unlock();
        return;
    }
    const std::optional<timespec> date = FolderDate(i_path);
    if (!date)
        return;
    const double folderTime = double(date->tv_sec) + double(date->tv_nsec) / 1e9 - kAbsoluteTimeOffset;
    const double distance = folderTime - Platform::Clock::Get().AbsoluteTime();
    if (-distance > seconds)
    {
        QVLog("always", "File lock needs breaking %@ %f", ToDateTime(*date).toString(Qt::ISODateWithMs), distance);
        breakLock();
        Platform::Clock::Get().Sleep(1.0);
    }
}

void XFileLock::breakLock()
{
    i_myLockDate.reset();
    QDir(i_path).removeRecursively();
}

void XFileLock::unlock()
{
    if (!i_myLockDate)
    {
        QVAssertFailed("i_myLockDate");
        return;
    }
    const std::optional<timespec> date = FolderDate(i_path);
    if (date && date->tv_sec == i_myLockDate->tv_sec && date->tv_nsec == i_myLockDate->tv_nsec)
        QDir(i_path).removeRecursively();
    else if (date)
        // Broken and taken by someone else meanwhile: their folder stays.
        QVAssertFailed("false");
    i_myLockDate.reset();
}

std::optional<QDateTime> XFileLock::lockDate() const
{
    const std::optional<timespec> date = FolderDate(i_path);
    if (!date)
        return std::nullopt;
    return ToDateTime(*date);
}

QString XFileLock::description() const
{
    const QString base = QVFormat("<XFileLock: %p>", static_cast<const void*>(this));
    if (i_myLockDate)
        return base + QVFormat(" path is '%@' locked by us at %@", i_path,
                               ToDateTime(*i_myLockDate).toString(Qt::ISODateWithMs));
    return base + QVFormat(" path is '%@' not currently locked by us", i_path);
}
