#include "XCAF/XFileMonitor.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "XCAF/XErrorHandler.h"

namespace
{
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// Events after which the watch no longer names the file at the path.
constexpr uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

bool Stat(const QString& path, timespec* date, uint64_t* size)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *date = info.st_mtim;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}
} // namespace

std::shared_ptr<XFileMonitor> XFileMonitor::fileMonitorWithPath(const QString& path, std::function<void()> block)
{
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify == -1)
    {
        QVLog("XFileMonitor", "inotify_init1 failed errno %d", errno);
        return nullptr;
    }
    std::shared_ptr<XFileMonitor> monitor(new XFileMonitor(path, std::move(block), inotify));
    monitor->Later(&XFileMonitor::open);
    return monitor;
}

std::shared_ptr<XFileMonitor> XFileMonitor::folderMonitorWithPath(const QString& folder, std::function<void()> block)
{
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify == -1)
    {
        QVLog("XFileMonitor", "inotify_init1 failed errno %d", errno);
        return nullptr;
    }
    std::shared_ptr<XFileMonitor> monitor(new XFileMonitor(folder, std::move(block), inotify));
    monitor->mWatchEntries = true;
    monitor->Later(&XFileMonitor::open);
    return monitor;
}

XFileMonitor::XFileMonitor(const QString& path, std::function<void()> block, int inotify)
    : i_path(path), i_block(std::move(block)), i_kq(inotify),
      i_queue(std::make_shared<XDispatchQueue>(QStringLiteral("XFileMonitor")))
{
    const QFileInfo info(path);
    mFolder = info.absolutePath();
    mFileName = QFile::encodeName(info.fileName());
    timespec date;
    uint64_t size = 0;
    if (Stat(path, &date, &size))
    {
        i_modDate = date;
        i_fileSize = size;
    }
}

XFileMonitor::~XFileMonitor()
{
    ::close(i_kq); // drops every watch with it
    // The last reference may go away inside one of our own steps; a queue cannot wait for its
    // own thread, so another thread ends it.
    if (i_queue->IsCurrent())
        XDispatchQueue::Global().Async([queue = std::move(i_queue)]() mutable { queue.reset(); });
}

void XFileMonitor::Later(void (XFileMonitor::*step)())
{
    std::weak_ptr<XFileMonitor> weak = weak_from_this();
    i_queue->After(kPollInterval, [weak, step] {
        if (const std::shared_ptr<XFileMonitor> self = weak.lock())
        {
            (self.get()->*step)();
            ++self->mStepsRun;
        }
    });
}

void XFileMonitor::CloseFile()
{
    if (i_fd != -1)
        ::inotify_rm_watch(i_kq, i_fd);
    i_fd = -1;
}

void XFileMonitor::open()
{
    QVLog("XFileMonitor", "open %@!", i_path);
    if (mFolderWatch == -1)
    {
        const int watch = ::inotify_add_watch(i_kq, QFile::encodeName(mFolder).constData(), kFolderEvents | IN_ONLYDIR);
        if (watch >= 0)
            mFolderWatch = watch;
    }
    CloseFile();
    const uint32_t events = mWatchEntries ? kFileEvents | kFolderEvents | IN_ONLYDIR : kFileEvents;
    const int watch = ::inotify_add_watch(i_kq, QFile::encodeName(i_path).constData(), events);
    if (watch < 0)
    {
        // The folder watch may bring the file back before the next attempt; either way the
        // next read (or this retry) opens it.
        if (mFolderWatch == -1)
            Later(&XFileMonitor::open);
        else
            Later(&XFileMonitor::read);
        return;
    }
    i_fd = watch;
    check();
    Later(&XFileMonitor::read);
}

void XFileMonitor::read()
{
    QVLog("XFileMonitor", "read %@!", i_path);
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool fileChanged = false;
    bool fileGone = false;
    bool replaced = false;
    bool folderGone = false;
    bool entriesChanged = false;
    uint32_t notes = 0;
    for (;;)
    {
        const ssize_t got = ::read(i_kq, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            QVLog("XFileMonitor", "filter %08X flags %08X", static_cast<unsigned>(event->wd),
                  static_cast<unsigned>(event->mask));
            if (event->wd == i_fd && i_fd != -1 && mWatchEntries && event->len > 0)
                entriesChanged = true;
            else if (event->wd == i_fd && i_fd != -1)
            {
                notes |= event->mask;
                fileChanged = true;
                if (event->mask & kGoneEvents)
                    fileGone = true;
            }
            else if (event->wd == mFolderWatch)
            {
                if (event->mask & IN_IGNORED)
                    folderGone = true;
                else if (event->len > 0 && std::strcmp(event->name, mFileName.constData()) == 0)
                {
                    if (event->mask & (IN_CREATE | IN_MOVED_TO))
                        replaced = true;
                    else
                        fileGone = true;
                }
            }
        }
    }
    if (folderGone)
        mFolderWatch = -1;
    if (entriesChanged && i_block)
        i_block();
    if (fileChanged)
    {
        check();
        QVLog("XFileMonitor", "flags %08X", notes);
    }
    if (replaced)
    {
        // Whatever now lies at the path exists already: watch it at once.
        open();
        return;
    }
    if (fileGone || folderGone)
    {
        CloseFile();
        Later(&XFileMonitor::open);
        return;
    }
    if (i_fd == -1)
    {
        Later(&XFileMonitor::open);
        return;
    }
    Later(&XFileMonitor::read);
}

bool XFileMonitor::check()
{
    timespec date;
    uint64_t size = 0;
    if (!Stat(i_path, &date, &size))
        return false;
    const bool differs = !i_modDate || i_modDate->tv_sec != date.tv_sec || i_modDate->tv_nsec != date.tv_nsec ||
                         i_fileSize != size;
    if (size != 0 && differs)
    {
        QVLog("XFileMonitor", "File %@ changed!", i_path);
        i_modDate = date;
        i_fileSize = size;
        if (i_block)
            i_block();
    }
    return true;
}
