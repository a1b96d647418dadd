#include "Macros/MMacroSharing.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/QVFormat.h"
#include "XCAF/XFileMonitor.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

struct SharingState
{
    std::optional<QString> path;
    std::shared_ptr<XFileMonitor> monitor;
    std::shared_ptr<BlockNotificationObserver> startObserver;
    std::shared_ptr<BlockNotificationObserver> stopObserver;
};

SharingState& State()
{
    static SharingState state;
    return state;
}

void StartSharing()
{
    SharingState& state = State();
    // A start while sharing keeps the path already watched.
    if (state.path)
        return;
    const std::optional<QString> path = MMacroSharing::SyncFilePath();
    if (!path)
        return;
    state.path = path;
    state.monitor = XFileMonitor::fileMonitorWithPath(
        *path, [path = *path] { MMacroPreferenceFile::CopyRemoteMacroShareTowardsEditor(path); });
}

void StopSharing()
{
    State().path.reset();
    State().monitor.reset();
}

} // namespace

MMacroSharedIncomingFileLock::MMacroSharedIncomingFileLock()
    : XFileSemaphoreLock(QVPreferences::Get(QVPreferences::kMacroSharingLockSemaphoreNameID))
{
}

MMacroSharedIncomingFileLock::~MMacroSharedIncomingFileLock() = default;

std::optional<QString> MMacroSharing::SyncFilePath()
{
    const QString path = QVPreferences::Get(QVPreferences::kMacroSharingFileID);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void MMacroSharing::StartMonitoring()
{
    SharingState& state = State();
    state.startObserver =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_StartSharing"), [] { StartSharing(); });
    state.stopObserver =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_StopSharing"), [] { StopSharing(); });
    StartSharing();
}

void MMacroSharing::StopMonitoring()
{
    State().startObserver.reset();
    State().stopObserver.reset();
    StopSharing();
}

std::optional<QString> MMacroSharing::MonitoredPath()
{
    return State().path;
}

QVResult<QByteArray> MMacroSharing::ReadSyncFile(const QString& path)
{
    auto refuse = [](const QString& reason) { return QVFailure(reason); };

    const QByteArray native = path.toLocal8Bit();
    // Check the opened file, not the path, so nothing can be swapped in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(QVFormat("cannot open %@: %s", path, strerror(errno)));

    struct stat info = {};
    if (::fstat(fd, &info) != 0)
    {
        const int error = errno;
        ::close(fd);
        return refuse(QVFormat("cannot examine %@: %s", path, strerror(error)));
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(fd);
        return refuse(QVFormat("%@ is not a regular file", path));
    }
    if (info.st_uid != ::geteuid())
    {
        ::close(fd);
        return refuse(QVFormat("%@ belongs to another user", path));
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    {
        ::close(fd);
        return refuse(QVFormat("%@ is writable by other users", path));
    }

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int error = errno;
            ::close(fd);
            return refuse(QVFormat("cannot read %@: %s", path, strerror(error)));
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}
