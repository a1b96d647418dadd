#include "Macros/MMacroSharing.h"

#include <sys/random.h>

#include <memory>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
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

void WatchSyncFile()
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

void StopWatchingSyncFile()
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

QString MMacroSharedIncomingFileLock::SemaphoreNameFromDraws(const unsigned char (&draws)[11])
{
    QString name = QStringLiteral("/QV");
    for (const unsigned char draw : draws)
    {
        const int n = draw % 62;
        name += QChar(n < 10 ? '0' + n : n < 36 ? 'A' + (n - 10) : 'a' + (n - 36));
    }
    return name;
}

void MMacroSharedIncomingFileLock::InitializeSharingLockSemaphoreName()
{
    if (!QVPreferences::Get(QVPreferences::kMacroSharingLockSemaphoreNameID).isEmpty())
        return;
    unsigned char draws[11];
    for (unsigned char& draw : draws)
    {
        // Bytes at or above 248 are drawn again, so every one of the 62 characters is as likely.
        unsigned char byte = 255;
        while (byte >= 248)
            if (::getrandom(&byte, 1, 0) != 1)
                byte = 255;
        draw = byte;
    }
    QVPreferences::Set(QVPreferences::kMacroSharingLockSemaphoreNameID, SemaphoreNameFromDraws(draws));
}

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
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_StartSharing"), [] { WatchSyncFile(); });
    state.stopObserver =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_StopSharing"), [] { StopWatchingSyncFile(); });
    WatchSyncFile();
}

void MMacroSharing::StopMonitoring()
{
    State().startObserver.reset();
    State().stopObserver.reset();
    StopWatchingSyncFile();
}

std::optional<QString> MMacroSharing::MonitoredPath()
{
    return State().path;
}

QVResult<QByteArray> MMacroSharing::ReadSyncFile(const QString& path)
{
    // The sync file sits in a folder other users may reach: one they can write is not ours.
    // A macro file is a few megabytes; a larger file is not one, and reading it could exhaust
    // memory.
    constexpr qint64 kLargestSyncFile = qint64(256) << 20;
    return MMacroPreferenceFile::ReadMacroFileBytes(path, kLargestSyncFile, true);
}

namespace
{
// Sharing must be off before it starts; if it is on anyway, it stops first.
void ForceSharingOff()
{
    if (!MMacroSharing::IsSharing())
        return;
    QVAssertFailed("!IsSharing()");
    QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopSharing"));
}
} // namespace

void MMacroSharing::StartSharingCreate(const QString& path)
{
    ForceSharingOff();
    if (!MMacroPreferenceFile::CopyMacroShareFileToRemote(path))
    {
        XErrorHandler::Alert(QStringLiteral("Copy macro share file to remove failed"));
        return;
    }
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, path);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartSharing"));
}

QString MMacroSharing::StartSharingOpen(const QString& path)
{
    ForceSharingOff();
    const QVResult<QByteArray> read = ReadSyncFile(path);
    if (!read)
        return QStringLiteral("failed to read file");
    // Only a macro file may become the macro file.
    const auto root = PlistDictionary(PlistFromData(*read).value_or(QVariant()));
    if (!root || !PlistArray(root->value(MMacroDomain::MacroGroupsKey())))
        return QStringLiteral("failed to read file");
    if (MMacroDomain::IsNewerVersion(
            PlistString(root->value(QStringLiteral("Version"))).value_or(QStringLiteral("1.0.0d1"))))
        return QStringLiteral("shared file is from a newer version");
    MMacroPreferenceFile::SaveRemoteMacroShareFileData(*read);
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, path);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartSharing"));
    return QString();
}

void MMacroSharing::StopSharing()
{
    QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopSharing"));
}
