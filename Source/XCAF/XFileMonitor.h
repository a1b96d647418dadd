// Calls a block whenever the file at a path changes its modification date or size, and keeps
// watching when the file is replaced, renamed, or deleted and created again (as sync services
// and editors do). Reads inotify once a second on a queue of its own; the folder is watched
// too, so that a file renamed over the path (an atomic save) is seen at once.
//
// The block runs on the monitor's queue, not on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <ctime>

#include "Platform/XDispatchQueue.h"

class XFileMonitor : public std::enable_shared_from_this<XFileMonitor>
{
public:
    // nullptr when no inotify instance can be created. Watching stops when the last reference
    // is dropped: every scheduled step holds the monitor weakly.
    static std::shared_ptr<XFileMonitor> fileMonitorWithPath(const QString& path, std::function<void()> block);
    // Watches a folder's entries instead: the block runs after each read of events in which an
    // entry was created, removed, renamed, written or changed its attributes (an edit in place
    // included, which leaves the folder's own date alone).
    static std::shared_ptr<XFileMonitor> folderMonitorWithPath(const QString& folder, std::function<void()> block);
    ~XFileMonitor();

    XFileMonitor(const XFileMonitor&) = delete;
    XFileMonitor& operator=(const XFileMonitor&) = delete;

    const QString& path() const { return i_path; }

    // The steps, each run on the monitor's queue. check returns whether the file exists.
    bool check();
    void open();
    void read();

    // Seconds between polls of the event queue.
    static constexpr double kPollInterval = 1.0;

    // How many scheduled steps have run; lets tests that drive the clock wait for each step.
    uint64_t StepsRunForTesting() const { return mStepsRun.load(); }

private:
    XFileMonitor(const QString& path, std::function<void()> block, int inotify);
    void Later(void (XFileMonitor::*step)());
    void CloseFile();

    QString i_path;
    QString mFolder;
    QByteArray mFileName;
    std::function<void()> i_block;
    std::optional<timespec> i_modDate;
    uint64_t i_fileSize = 0;
    int i_kq;
    int i_fd = -1;      // the watch on the file itself
    int mFolderWatch = -1;
    bool mWatchEntries = false;
    std::shared_ptr<XDispatchQueue> i_queue;
    std::atomic<uint64_t> mStepsRun{0};
};
