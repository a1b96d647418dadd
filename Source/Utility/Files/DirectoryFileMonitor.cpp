#include "Utility/Files/DirectoryFileMonitor.h"

#include <sys/inotify.h>
#include <sys/stat.h>

#include <QFile>

#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Written, extended or attributes changed: the file is still being worked on.
constexpr uint32_t kChangeEvents = IN_MODIFY | IN_ATTRIB;
// Deleted, renamed or its file system gone: whatever is at the path now must be watched afresh.
constexpr uint32_t kAbortEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

uint64_t gUniqueIndex = 1;

bool IsEmptyFile(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_size == 0;
}

struct FileEvent
{
    uint64_t index;
    bool abort;
};

} // namespace

DirectoryFileMonitorPathEntry::DirectoryFileMonitorPathEntry(const QString& path, const QString& name)
    : i_uniqueIndex(gUniqueIndex++), i_path(path), i_name(name),
      i_lastChangeTime(Platform::Clock::Get().EventTime())
{
}

std::shared_ptr<DirectoryFileMonitor> DirectoryFileMonitor::Create(Settled settled)
{
    std::unique_ptr<InotifyReader> reader = InotifyReader::Create();
    if (!reader)
        return nullptr;
    return std::shared_ptr<DirectoryFileMonitor>(
        new DirectoryFileMonitor(std::move(reader), std::move(settled)));
}

DirectoryFileMonitor::DirectoryFileMonitor(std::unique_ptr<InotifyReader> reader, Settled settled)
    : i_reader(std::move(reader)), mSettled(std::move(settled))
{
}

DirectoryFileMonitor::~DirectoryFileMonitor()
{
    stopTimer();
    i_reader->Stop();
}

void DirectoryFileMonitor::startWatching(DirectoryFileMonitorPathEntry& entry)
{
    QVAssert(!entry.watching());
    const QString fullPath = entry.fullPath();
    entry.i_watchedFD = i_reader->AddWatch(fullPath, kChangeEvents | kAbortEvents);
    entry.i_openFailed = entry.i_watchedFD < 0;
    if (entry.i_openFailed)
        return;
    WatchTable& table = *i_table;
    {
        std::lock_guard lock(table.i_syncObject);
        table.i_watchIndexes.emplace(entry.i_watchedFD, entry.i_uniqueIndex);
    }
    if (entry.i_requiredStableTime < 5 && IsEmptyFile(fullPath))
    {
        entry.i_requiredStableTime = 5;
        QVLog("DirectoryMonitor", "Extend stable time for %@", fullPath);
    }
}

void DirectoryFileMonitor::stopWatching(DirectoryFileMonitorPathEntry& entry)
{
    if (!entry.watching())
        return;
    bool shared = false;
    WatchTable& table = *i_table;
    {
        std::lock_guard lock(table.i_syncObject);
        auto [first, last] = table.i_watchIndexes.equal_range(entry.i_watchedFD);
        for (auto it = first; it != last;)
            it = it->second == entry.i_uniqueIndex ? table.i_watchIndexes.erase(it) : std::next(it);
        // Two names of one file (hard links) share the kernel's watch.
        shared = table.i_watchIndexes.count(entry.i_watchedFD) > 0;
    }
    if (!shared)
        i_reader->RemoveWatch(entry.i_watchedFD);
    entry.i_watchedFD = -1;
}

void DirectoryFileMonitor::restartWatching(DirectoryFileMonitorPathEntry& entry)
{
    const bool was = entry.watching();
    stopWatching(entry);
    startWatching(entry);
    i_watchingCount += int(entry.watching()) - int(was);
}

void DirectoryFileMonitor::addPath(const QString& path, const QString& name)
{
    const QString key = path + QLatin1Char('/') + name;
    if (const auto found = i_watchedPathEntries.constFind(key); found != i_watchedPathEntries.cend())
    {
        restartWatching(**found);
    }
    else
    {
        auto entry = std::make_shared<DirectoryFileMonitorPathEntry>(path, name);
        if (i_watchingCount < kMaxWatched)
        {
            QVLog("DirectoryMonitor", "Directory File Monitor start watching added file %@", key);
            startWatching(*entry);
            if (entry->watching())
                ++i_watchingCount;
        }
        else
        {
            QVLog("DirectoryMonitor", "Directory File Monitor start watching added file, watch later %@",
                  key);
        }
        i_watchedPathEntries.insert(key, entry);
        i_watchedPathEntriesIndexMap.emplace(entry->i_uniqueIndex, entry);
    }
    if (!i_reader->IsRunning())
    {
        std::weak_ptr<DirectoryFileMonitor> weak = weak_from_this();
        i_reader->Start([] { QVLog("DirectoryMonitor", "watcherThread Enter"); },
                        [table = i_table, weak](const std::vector<InotifyEvent>& events, bool overflowed)
                        {
                            // Runs on the watcher thread: only the index lookup happens here.
                            std::vector<FileEvent> found;
                            {
                                std::lock_guard lock(table->i_syncObject);
                                for (const InotifyEvent& event : events)
                                {
                                    const bool abort = event.mask & kAbortEvents;
                                    if (!abort && !(event.mask & kChangeEvents))
                                        continue; // the end of a watch we removed
                                    auto [first, last] = table->i_watchIndexes.equal_range(event.watch);
                                    for (auto it = first; it != last; ++it)
                                    {
                                        QVLog("DirectoryMonitorLoud",
                                              "Directory File Monitor watcherThread got event %d for %@",
                                              int(event.mask), qint64(it->second));
                                        found.push_back({it->second, abort});
                                    }
                                }
                            }
                            if (found.empty() && !overflowed)
                                return;
                            Platform::RunOnMainThread(
                                [weak, found = std::move(found), overflowed]
                                {
                                    if (const auto self = weak.lock())
                                    {
                                        if (overflowed)
                                        {
                                            // Changes may have been lost: every file starts its
                                            // quiet time again.
                                            for (const auto& [index, entry] :
                                                 self->i_watchedPathEntriesIndexMap)
                                                self->changeEventFor(index);
                                        }
                                        for (const FileEvent& event : found)
                                        {
                                            if (event.abort)
                                                self->abortEventFor(event.index);
                                            else
                                                self->changeEventFor(event.index);
                                        }
                                        ++self->mEventsHandled;
                                    }
                                });
                        });
    }
    startTimer();
}

void DirectoryFileMonitor::abortEventFor(uint64_t index)
{
    const auto found = i_watchedPathEntriesIndexMap.find(index);
    if (found == i_watchedPathEntriesIndexMap.end())
        return;
    DirectoryFileMonitorPathEntry& entry = *found->second;
    QVLog("DirectoryMonitor", "Directory File Monitor file changed significanlty, restartWatching %@",
          entry.fullPath());
    restartWatching(entry);
}

void DirectoryFileMonitor::changeEventFor(uint64_t index)
{
    const auto found = i_watchedPathEntriesIndexMap.find(index);
    if (found == i_watchedPathEntriesIndexMap.end())
        return;
    DirectoryFileMonitorPathEntry& entry = *found->second;
    QVLog("DirectoryMonitorLoud", "Directory File Monitor Change for %@", entry.fullPath());
    entry.i_lastChangeTime = Platform::Clock::Get().EventTime();
    entry.i_requiredStableTime = 5.0;
}

void DirectoryFileMonitor::startTimer()
{
    if (i_timer && i_timer->IsArmed())
        return;
    QVLog("DirectoryMonitor", "Directory File Monitor timer started %@",
          i_slowTimer ? QStringLiteral("slow") : QStringLiteral("fast"));
    if (!i_timer)
    {
        std::weak_ptr<DirectoryFileMonitor> weak = weak_from_this();
        i_timer = Platform::Clock::Get().CreateMainTimer(
            [weak]
            {
                if (const auto self = weak.lock())
                    self->doTimer();
            });
    }
    const double interval = i_slowTimer ? kSlowInterval : kFastInterval;
    i_timer->Arm(interval, interval);
}

void DirectoryFileMonitor::stopTimer()
{
    if (!i_timer || !i_timer->IsArmed())
        return;
    QVLog("DirectoryMonitor", "Directory File Monitor timer stopped");
    i_timer->Disarm();
}

void DirectoryFileMonitor::doTimer()
{
    // Keeps this monitor alive while the settled callback may drop the last other reference.
    const std::shared_ptr<DirectoryFileMonitor> keep = shared_from_this();
    const double now = Platform::Clock::Get().EventTime();
    std::vector<std::shared_ptr<DirectoryFileMonitorPathEntry>> finished;
    int watchingCount = 0;
    bool slow = true;
    bool someUnwatched = false;
    for (const auto& [index, entry] : i_watchedPathEntriesIndexMap)
    {
        const bool done = entry->watching() ? now > entry->i_lastChangeTime + entry->i_requiredStableTime
                                            : entry->i_openFailed;
        if (done)
        {
            finished.push_back(entry);
            continue;
        }
        if (entry->watching())
            ++watchingCount;
        else
            someUnwatched = true;
        if (entry->i_requiredStableTime < 5)
            slow = false;
    }
    i_watchingCount = watchingCount;
    if (slow != i_slowTimer)
    {
        i_slowTimer = slow;
        stopTimer();
        startTimer();
    }
    for (const auto& entry : finished)
    {
        QVLog("DirectoryMonitor", "Directory File Monitor Finished %@", entry->fullPath());
        stopWatching(*entry);
        removePath(entry->i_path, entry->i_name);
        if (mSettled)
            mSettled(entry->i_path, entry->i_name);
    }
    if (someUnwatched && i_watchingCount < kMaxWatched)
    {
        QVLog("DirectoryMonitor",
              "Directory File Monitor New file slots available, start watching oldest files");
        for (const auto& [index, entry] : i_watchedPathEntriesIndexMap)
        {
            if (i_watchingCount >= kMaxWatched)
                break;
            if (entry->watching())
                continue;
            QVLog("DirectoryMonitor", "Directory File Monitor start watching %@", entry->fullPath());
            startWatching(*entry);
            if (entry->watching())
                ++i_watchingCount;
        }
    }
}

void DirectoryFileMonitor::RemoveEntry(const QString& fullPath)
{
    const auto found = i_watchedPathEntries.find(fullPath);
    if (found == i_watchedPathEntries.end())
        return;
    const std::shared_ptr<DirectoryFileMonitorPathEntry> entry = *found;
    if (entry->watching())
        --i_watchingCount;
    stopWatching(*entry);
    i_watchedPathEntriesIndexMap.erase(entry->i_uniqueIndex);
    i_watchedPathEntries.erase(found);
}

void DirectoryFileMonitor::removePath(const QString& path, const QString& name)
{
    RemoveEntry(path + QLatin1Char('/') + name);
    if (i_watchedPathEntries.isEmpty())
        stopTimer();
}

void DirectoryFileMonitor::removeAllPaths()
{
    for (const auto& [index, entry] : i_watchedPathEntriesIndexMap)
        stopWatching(*entry);
    i_watchedPathEntries.clear();
    i_watchedPathEntriesIndexMap.clear();
    i_watchingCount = 0;
    stopTimer();
}

bool DirectoryFileMonitor::isEmpty() const
{
    return i_watchedPathEntries.isEmpty();
}

size_t DirectoryFileMonitor::EntryCount() const
{
    return size_t(i_watchedPathEntries.size());
}

bool DirectoryFileMonitor::IsWatching(const QString& fullPath) const
{
    const auto found = i_watchedPathEntries.constFind(fullPath);
    return found != i_watchedPathEntries.cend() && (*found)->watching();
}

void DirectoryFileMonitor::Kill()
{
    QVLog("DirectoryMonitor", "Start Kill");
    stopTimer();
    removeAllPaths();
    if (!i_reader->Stop())
        QVAssertFailed("watcher thread ended");
    QVLog("DirectoryMonitor", "watcherThread Exit");
    QVLog("DirectoryMonitor", "Finish Kill");
}
