#include "Utility/Files/DirectoryMonitor.h"

#include <map>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "Platform/Platform.h"
#include "Utility/Files/DirectoryFileMonitor.h"
#include "Utility/Files/DirectoryMonitorObject.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr PlistEnum<DirectoryMonitorObserveType> kObserveNames{kDirectoryMonitorObserveTypeNames,
                                                               kDirectoryMonitorObserveAdd};
constexpr PlistEnum<DirectoryMonitorObserveWhenType> kObserveWhenNames{
    kDirectoryMonitorObserveWhenTypeNames, kDirectoryMonitorObserveWhenIgnorePartial};

const QString kDefaultPath = QStringLiteral("~/Downloads");

// Process-wide and never destroyed: their threads may still be waiting when the process exits,
// and nothing may stop them after the clock and the logger are gone.
std::vector<DirectoryMonitor::Interest>& gInterests = *new std::vector<DirectoryMonitor::Interest>;
std::map<QString, std::unique_ptr<DirectoryMonitorObject>>& gDirectoryMonitors =
    *new std::map<QString, std::unique_ptr<DirectoryMonitorObject>>;
std::shared_ptr<DirectoryFileMonitor>& gFileMonitor = *new std::shared_ptr<DirectoryFileMonitor>;
bool gWillRemoveUnusedMonitors = false;
DirectoryMonitor::TriggerHook& gTriggerHook = *new DirectoryMonitor::TriggerHook;

// Reports waiting for the main queue, in order; one queued call delivers all that gathered
// meanwhile, so a burst of names costs one trip through the event loop.
std::vector<std::pair<QString, QString>>& gPendingReports = *new std::vector<std::pair<QString, QString>>;

void DeliverReports()
{
    std::vector<std::pair<QString, QString>> reports;
    reports.swap(gPendingReports);
    for (const auto& [uid, fullPath] : reports)
    {
        QVLog("DirectoryMonitor", "Do Trigger %@ with %@", uid, fullPath);
        if (gTriggerHook)
            gTriggerHook(uid, fullPath);
    }
}

void Report(const DirectoryMonitor::Interest& interest, const QString& path, const QString& name)
{
    QVLog("DirectoryMonitor", "Trigger %@ with %@ / %@", interest.mUID, path, name);
    if (gPendingReports.empty())
        Platform::RunOnMainThread(&DeliverReports);
    gPendingReports.emplace_back(interest.mUID, path + QLatin1Char('/') + name);
}

// Folder, package or plain file, as the WaitCompletion log line numbers them.
int FileKind(const QString& fullPath)
{
    const QFileInfo info(fullPath);
    if (!info.exists())
        return 0;
    if (info.isDir())
        return info.isBundle() ? 3 : 2;
    return 1;
}

void DropFileMonitorWhenEmpty()
{
    if (gFileMonitor && gFileMonitor->isEmpty())
    {
        gFileMonitor->Kill();
        gFileMonitor.reset();
    }
}

void RemoveUnusedMonitors()
{
    QVLog("DirectoryMonitor", "StopMonitoring RemoveUnusedMonitors");
    gWillRemoveUnusedMonitors = false;
    QSet<QString> used;
    for (const DirectoryMonitor::Interest& interest : gInterests)
        used.insert(interest.mPath);
    for (auto it = gDirectoryMonitors.begin(); it != gDirectoryMonitors.end();)
    {
        if (used.contains(it->first))
        {
            ++it;
            continue;
        }
        QVLog("DirectoryMonitor", "StopMonitoring remove monitor for path %@", it->first);
        it->second->cancel();
        it = gDirectoryMonitors.erase(it);
    }
    // A folder that could not be opened before is tried again.
    for (auto& [path, monitor] : gDirectoryMonitors)
        if (!monitor->hasSource())
            monitor->start();
}

} // namespace

// ---- Interest

DirectoryMonitor::Interest::Interest() : mUID(QVUUIDString()), mPath(kDefaultPath) {}

const PlistFields<DirectoryMonitor::Interest>& DirectoryMonitor::Interest::Fields()
{
    static const PlistFields<Interest> fields{
        PlistKey<&Interest::mObserve>(QStringLiteral("Observe"), kObserveNames, PlistWrite::Always),
        PlistKey<&Interest::mObserveWhen>(QStringLiteral("ObserveWhen"), kObserveWhenNames,
                                          PlistWrite::Always),
    };
    return fields;
}

void DirectoryMonitor::Interest::LoadFromPropertyList(const QVariant& plist)
{
    const std::optional<QVariantMap> dictionary = PlistDictionary(plist);
    if (!dictionary)
        throw XException(QStringLiteral("interest dictionary is missing or not a dictionary"), __FILE__,
                         __LINE__);
    mPath = PlistString(dictionary->value(QStringLiteral("Path"))).value_or(kDefaultPath);
    if (std::optional<QString> uid = PlistString(dictionary->value(QStringLiteral("UID2"))))
    {
        mUID = std::move(*uid);
    }
    else
    {
        // The older "UID" could be shared by copies of a trigger: never taken.
        if (!dictionary->contains(QStringLiteral("UID")))
            QVAssertFailed("UID");
        mUID = QVUUIDString();
    }
    Fields().Load(*this, *dictionary);
}

QVariantMap DirectoryMonitor::Interest::CopyToPropertyList() const
{
    QVariantMap dictionary;
    if (mPath.isEmpty())
        QVAssertFailed("mPath");
    else
        dictionary.insert(QStringLiteral("Path"), mPath);
    if (mUID.isEmpty())
        QVAssertFailed("mUID");
    else
        dictionary.insert(QStringLiteral("UID2"), mUID);
    Fields().Save(*this, dictionary);
    return dictionary;
}

// ---- Registration

QString DirectoryMonitor::StandardizePath(const QString& path)
{
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded.replace(0, 1, QDir::homePath());
    if (expanded.isEmpty())
        return expanded;
    // cleanPath resolves "." and ".." and drops a trailing "/" except from "/" itself.
    return QDir::cleanPath(expanded);
}

bool DirectoryMonitor::IsPartialDownload(const QString& name)
{
    // "[.](download|crdownload|partial)$", case-sensitive, on the name only.
    return name.endsWith(QLatin1String(".download")) || name.endsWith(QLatin1String(".crdownload")) ||
           name.endsWith(QLatin1String(".partial"));
}

void DirectoryMonitor::StartMonitoring(const Interest& interest)
{
    QVAssertMainThread();
    QVLog("DirectoryMonitor", "StartMonitoring interest %@ - %@", interest.mUID, interest.mPath);
    Interest copy = interest;
    copy.mPath = StandardizePath(interest.mPath);
    if (copy.mPath.isEmpty())
        return;
    gInterests.push_back(copy);
    if (!gDirectoryMonitors.contains(copy.mPath))
        gDirectoryMonitors.emplace(copy.mPath, std::make_unique<DirectoryMonitorObject>(copy.mPath));
}

void DirectoryMonitor::StopMonitoring(const Interest& interest)
{
    QVAssertMainThread();
    QVLog("DirectoryMonitor", "StopMonitoring interest %@ - %@", interest.mUID, interest.mPath);
    QVLog("DirectoryMonitor", "DirectoryMonitor StopMonitoring %@", interest.mUID);
    const auto found = std::find_if(gInterests.begin(), gInterests.end(),
                                    [&](const Interest& each) { return each.mUID == interest.mUID; });
    if (found == gInterests.end())
    {
        QVAssertFailed("found");
        return;
    }
    gInterests.erase(found);
    if (!gWillRemoveUnusedMonitors)
    {
        gWillRemoveUnusedMonitors = true;
        Platform::RunOnMainThread(&RemoveUnusedMonitors);
    }
}

// ---- Reports

void DirectoryMonitor::PrivateFilesChanged(const QStringList& removed, const QString& path,
                                           const QStringList& added)
{
    if (!removed.isEmpty())
    {
        QVLog("DirectoryMonitor", "DirectoryMonitorObject Files Removed %@", removed.join(QLatin1Char(',')));
        if (gFileMonitor)
        {
            for (const QString& name : removed)
                gFileMonitor->removePath(path, name);
            DropFileMonitorWhenEmpty();
        }
        for (const Interest& interest : gInterests)
        {
            if (interest.mPath != path || interest.mObserve == kDirectoryMonitorObserveAdd)
                continue;
            for (const QString& name : removed)
            {
                QVLog("DirectoryMonitor", "FilesRemoved %@ / %@", path, name);
                if (interest.mObserveWhen != kDirectoryMonitorObserveWhenImmediate && IsPartialDownload(name))
                    continue;
                QVLog("DirectoryMonitor", "FilesRemoved Trigger %@ / %@", path, name);
                Report(interest, path, name);
            }
        }
    }
    if (added.isEmpty())
        return;
    QVLog("DirectoryMonitor", "DirectoryMonitorObject Files Added %@", added.join(QLatin1Char(',')));
    QStringList waitFor;
    for (const Interest& interest : gInterests)
    {
        if (interest.mPath != path || interest.mObserve == kDirectoryMonitorObserveRemove)
            continue;
        for (const QString& name : added)
        {
            QVLog("DirectoryMonitor", "FilesAdded %@ / %@", path, name);
            const bool partial = IsPartialDownload(name);
            bool report = false;
            switch (interest.mObserveWhen)
            {
            case kDirectoryMonitorObserveWhenImmediate:
                report = true;
                break;
            case kDirectoryMonitorObserveWhenIgnorePartial:
                report = !partial;
                break;
            case kDirectoryMonitorObserveWhenWaitCompletion:
            {
                const QString fullPath = path + QLatin1Char('/') + name;
                const int kind = FileKind(fullPath);
                QVLog("DirectoryMonitor", "path %@ trigger %d filekind %d", fullPath, int(!partial), kind);
                if (partial)
                    break;
                if (kind == 1)
                {
                    if (!waitFor.contains(name))
                        waitFor.append(name);
                }
                else
                {
                    report = true;
                }
                break;
            }
            }
            if (report)
            {
                QVLog("DirectoryMonitor", "FilesAdded Trigger %@ / %@", path, name);
                Report(interest, path, name);
            }
        }
    }
    for (const QString& name : waitFor)
    {
        QVLog("DirectoryMonitor", "MonitorFileWaitCompletion %@ / %@", path, name);
        if (!gFileMonitor)
            gFileMonitor = DirectoryFileMonitor::Create(&DirectoryMonitor::PrivateFileStoppedChanging);
        if (!gFileMonitor)
            return; // no inotify: the names are dropped
        gFileMonitor->addPath(path, name);
    }
}

void DirectoryMonitor::PrivateFileStoppedChanging(const QString& path, const QString& name)
{
    if (QFileInfo::exists(path + QLatin1Char('/') + name))
    {
        for (const Interest& interest : gInterests)
        {
            if (interest.mPath == path && interest.mObserve != kDirectoryMonitorObserveRemove &&
                interest.mObserveWhen == kDirectoryMonitorObserveWhenWaitCompletion)
            {
                QVLog("DirectoryMonitor", "PrivateFileStoppedChanging Trigger %@ / %@", path, name);
                Report(interest, path, name);
            }
        }
    }
    Platform::RunOnMainThread(&DropFileMonitorWhenEmpty);
}

void DirectoryMonitor::SetTriggerHook(TriggerHook hook)
{
    gTriggerHook = std::move(hook);
}

bool DirectoryMonitor::HasFolderMonitor(const QString& path)
{
    return gDirectoryMonitors.contains(path);
}

bool DirectoryMonitor::IsWatchingFolder(const QString& path)
{
    const auto found = gDirectoryMonitors.find(path);
    return found != gDirectoryMonitors.end() && found->second->isWatchingFolder();
}

size_t DirectoryMonitor::FolderMonitorCount()
{
    return gDirectoryMonitors.size();
}

size_t DirectoryMonitor::InterestCount()
{
    return gInterests.size();
}

DirectoryFileMonitor* DirectoryMonitor::FileMonitor()
{
    return gFileMonitor.get();
}

bool DirectoryMonitor::IsCleanUpQueued()
{
    return gWillRemoveUnusedMonitors;
}
