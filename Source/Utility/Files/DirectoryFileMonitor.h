// Waits for files to stop changing. Each file added is watched through inotify on a thread of
// its own (at most kMaxWatched at once; the rest wait, oldest first, for a free slot) and is
// reported once it has been quiet for its required time: 2 seconds, or 5 when it was empty
// when watching began or changed while watched. A file replaced or removed is watched afresh,
// and one that can no longer be watched finishes at the next tick. Main thread, except the
// watcher thread, which only looks up entries and queues the rest to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <QHash>
#include <QString>

#include "Platform/Clock.h"
#include "Utility/Files/InotifyReader.h"

class DirectoryFileMonitorPathEntry
{
public:
    DirectoryFileMonitorPathEntry(const QString& path, const QString& name);

    uint64_t i_uniqueIndex;
    QString i_path;
    QString i_name;
    int i_watchedFD = -1; // the inotify watch
    bool i_openFailed = false;
    double i_lastChangeTime;
    double i_requiredStableTime = 2.0;

    QString fullPath() const { return i_path + QLatin1Char('/') + i_name; }
    bool watching() const { return i_watchedFD >= 0; }
};

class DirectoryFileMonitor : public std::enable_shared_from_this<DirectoryFileMonitor>
{
public:
    using Settled = std::function<void(const QString& folder, const QString& name)>;

    // nullptr when no inotify instance can be made. `settled` runs on the main thread for each
    // file that has stopped changing (and was removed from the monitor just before).
    static std::shared_ptr<DirectoryFileMonitor> Create(Settled settled);
    ~DirectoryFileMonitor();

    DirectoryFileMonitor(const DirectoryFileMonitor&) = delete;
    DirectoryFileMonitor& operator=(const DirectoryFileMonitor&) = delete;

    void addPath(const QString& path, const QString& name);
    void removePath(const QString& path, const QString& name);
    void removeAllPaths();
    bool isEmpty() const;
    // Stops the timer, forgets every file and ends the watcher thread: woken through its
    // eventfd and waited for a bounded time.
    void Kill();

    static constexpr int kMaxWatched = 100;
    static constexpr double kFastInterval = 2.2;
    static constexpr double kSlowInterval = 5.5;

    // For tests.
    int WatchingCount() const { return i_watchingCount; }
    size_t EntryCount() const;
    bool IsWatching(const QString& fullPath) const;
    bool IsThreadRunning() const { return i_reader->IsRunning(); }
    bool IsTimerRunning() const { return i_timer && i_timer->IsArmed(); }
    bool IsTimerSlow() const { return i_slowTimer; }
    uint64_t EventsHandledForTesting() const { return mEventsHandled; }

private:
    DirectoryFileMonitor(std::unique_ptr<InotifyReader> reader, Settled settled);
    void startWatching(DirectoryFileMonitorPathEntry& entry);
    void stopWatching(DirectoryFileMonitorPathEntry& entry);
    void restartWatching(DirectoryFileMonitorPathEntry& entry);
    void abortEventFor(uint64_t index);
    void changeEventFor(uint64_t index);
    void startTimer();
    void stopTimer();
    void doTimer();
    void HandleEvents(const std::vector<InotifyEvent>& events, bool overflowed);
    void RemoveEntry(const QString& fullPath);

    std::unique_ptr<InotifyReader> i_reader;
    Settled mSettled;
    // Which entries each inotify watch belongs to: the one table the watcher thread reads, shared
    // with it so that it outlives a thread that is slow to end. The entries themselves, their
    // times and the timer belong to the main thread.
    struct WatchTable
    {
        std::mutex i_syncObject;
        std::unordered_multimap<int, uint64_t> i_watchIndexes;
    };
    std::shared_ptr<WatchTable> i_table = std::make_shared<WatchTable>();
    QHash<QString, std::shared_ptr<DirectoryFileMonitorPathEntry>> i_watchedPathEntries;
    std::map<uint64_t, std::shared_ptr<DirectoryFileMonitorPathEntry>> i_watchedPathEntriesIndexMap;
    std::unique_ptr<Platform::ClockTimer> i_timer;
    bool i_slowTimer = false;
    int i_watchingCount = 0;
    uint64_t mEventsHandled = 0;
};
