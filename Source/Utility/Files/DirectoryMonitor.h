// Watches folders for folder triggers. Each trigger registers an Interest (a folder, which
// changes to report and when); every folder that an interest names has one
// DirectoryMonitorObject that lists it after each change, and each name added or removed is
// reported, as the interests ask, through the trigger hook with the interest's UID and the
// file's full path. Names of partial downloads can be skipped, and added files can be held back
// until they stop changing (DirectoryFileMonitor). Everything here is process-wide and belongs
// to the main thread.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "XCAF/XPlistFields.h"

class DirectoryFileMonitor;

enum DirectoryMonitorObserveType
{
    kDirectoryMonitorObserveAdd = 0,
    kDirectoryMonitorObserveRemove = 1,
    kDirectoryMonitorObserveBoth = 2,
};
inline constexpr const char* kDirectoryMonitorObserveTypeNames[] = {"Add", "Remove", "Both"};

enum DirectoryMonitorObserveWhenType
{
    kDirectoryMonitorObserveWhenImmediate = 0,
    kDirectoryMonitorObserveWhenIgnorePartial = 1,
    kDirectoryMonitorObserveWhenWaitCompletion = 2,
};
inline constexpr const char* kDirectoryMonitorObserveWhenTypeNames[] = {"Immediate", "IgnorePartial",
                                                                        "WaitCompletion"};

class DirectoryMonitor
{
public:
    // One folder-watch request, stored by its folder trigger under "Interest".
    struct Interest
    {
        Interest();

        // Throws XException when `plist` is not a dictionary.
        void LoadFromPropertyList(const QVariant& plist);
        QVariantMap CopyToPropertyList() const;
        void SetPath(const QString& path) { mPath = path; }
        const QString& GetPath() const { return mPath; }

        QString mUID;
        QString mPath;
        DirectoryMonitorObserveType mObserve = kDirectoryMonitorObserveAdd;
        DirectoryMonitorObserveWhenType mObserveWhen = kDirectoryMonitorObserveWhenIgnorePartial;

    private:
        static const PlistFields<Interest>& Fields();
    };

    static void StartMonitoring(const Interest& interest);
    static void StopMonitoring(const Interest& interest);

    // From the folder monitors and the file-settling monitor, on the main thread.
    static void PrivateFilesChanged(const QStringList& removed, const QString& path,
                                    const QStringList& added);
    static void PrivateFileStoppedChanging(const QString& path, const QString& name);

    // "~" expanded, "." and ".." resolved, no trailing "/" (except for "/" itself).
    static QString StandardizePath(const QString& path);
    // Whether a file name is that of a download in progress.
    static bool IsPartialDownload(const QString& name);

    // Receives every report (UID, full path) on the main thread. Installed by the folder trigger
    // manager; without one, reports are logged and dropped.
    using TriggerHook = std::function<void(const QString& uid, const QString& fullPath)>;
    static void SetTriggerHook(TriggerHook hook);

    // For tests.
    static bool HasFolderMonitor(const QString& path);
    // Whether the folder itself is watched now (not missing, unreadable or waited for).
    static bool IsWatchingFolder(const QString& path);
    static size_t FolderMonitorCount();
    static size_t InterestCount();
    static DirectoryFileMonitor* FileMonitor();
    static bool IsCleanUpQueued();
};
