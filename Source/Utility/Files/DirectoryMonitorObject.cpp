#include "Utility/Files/DirectoryMonitorObject.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include <dirent.h>
#include <sys/inotify.h>

#include <QFile>
#include <QHash>
#include <QSet>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Files/DirectoryMonitor.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Entries created, deleted or renamed in or out, and the folder itself going away.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// On the parent while the folder is waited for: its name made, moved in or made readable, and the
// parent itself going away.
constexpr uint32_t kParentEvents =
    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A watched folder that is gone, renamed away or unmounted: its watch ends or no longer names
// the path.
constexpr uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

} // namespace

struct DirectoryMonitorObject::State : std::enable_shared_from_this<State>
{
    explicit State(const QString& folder) : path(folder)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
        nameInParent = path.mid(slash + 1);
    }

    const QString path;
    QString parent; // the folder that holds `path`, and its name there
    QString nameInParent;

    // Guards what follows: the reader's thread and the main thread's retries both use it.
    std::mutex mutex;
    InotifyReader* reader = nullptr; // none once cancelled
    int folderWatch = -1;
    int parentWatch = -1;
    bool listed = false; // `files` came from a listing, so what differs later is news
    QSet<QString> files; // the names at the last listing

    // Main thread only.
    bool cancelled = false;
    bool announcedLost = false;
    std::unique_ptr<Platform::ClockTimer> retry;

    // ---- Under the mutex, on the reader's thread or the main thread.

    // Lists the folder and reports what differs from the names known before.
    void Update(bool notify)
    {
        const QStringList current = ListFolder(path);
        QSet<QString> now(current.cbegin(), current.cend());
        QStringList added;
        QStringList removed;
        if (notify)
        {
            for (const QString& name : current)
                if (!files.contains(name))
                    added.append(name);
            for (const QString& name : std::as_const(files))
                if (!now.contains(name))
                    removed.append(name);
        }
        files = std::move(now);
        Send(std::move(removed), std::move(added));
    }

    // Applies one batch of the folder's events to the known names. The names an event carries are
    // exactly what a new listing would show differently, so a burst costs one step per event rather
    // than one listing per batch; only a batch the kernel could not deliver whole needs the listing.
    void Apply(const std::vector<InotifyEvent>& events, bool overflowed)
    {
        QHash<QString, bool> before; // each touched name: known at the start of the batch
        for (const InotifyEvent& event : events)
        {
            if (event.name.isEmpty())
                continue;
            const QString name = QFile::decodeName(event.name);
            if (!before.contains(name))
                before.insert(name, files.contains(name));
            if (event.mask & (IN_CREATE | IN_MOVED_TO))
                files.insert(name);
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                files.remove(name);
        }
        // The events applied before a listing was called for are reported first; the listing then
        // compares with the names known after them.
        Report(before);
        if (overflowed)
            Update(true);
    }

    void Report(const QHash<QString, bool>& before)
    {
        QStringList added;
        QStringList removed;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
        {
            const bool after = files.contains(it.key());
            if (after && !it.value())
                added.append(it.key());
            else if (!after && it.value())
                removed.append(it.key());
        }
        Send(std::move(removed), std::move(added));
    }

    void Send(QStringList removed, QStringList added) const
    {
        if (added.isEmpty() && removed.isEmpty())
            return;
        std::sort(added.begin(), added.end());
        std::sort(removed.begin(), removed.end());
        Platform::RunOnMainThread([removed = std::move(removed), path = path, added = std::move(added)]
                                  { DirectoryMonitor::PrivateFilesChanged(removed, path, added); });
    }

    // Watches the folder at the path, if there is one to watch. The watch exists before the
    // listing, so a name made meanwhile is listed, reported by its event, or both (and then
    // reported once).
    bool TryWatch()
    {
        if (!reader)
            return false;
        const int watch = reader->AddWatch(path, kFolderEvents);
        if (watch < 0)
            return false;
        folderWatch = watch;
        if (parentWatch >= 0 && parentWatch != folderWatch)
            reader->RemoveWatch(parentWatch);
        parentWatch = -1;
        Update(listed);
        listed = true;
        return true;
    }

    // The folder cannot be watched: wait for it through the parent's events, else on the clock.
    void WaitForFolder()
    {
        if (!reader)
            return;
        if (parentWatch < 0)
        {
            parentWatch = reader->AddWatch(parent, kParentEvents);
            // The folder may have come between the failed attempt and the parent's watch, whose
            // events would then never tell of it.
            if (parentWatch >= 0 && TryWatch())
            {
                Announce(true, false);
                return;
            }
        }
        Announce(false, parentWatch < 0);
    }

    void LoseFolder()
    {
        reader->RemoveWatch(folderWatch); // a folder renamed away would go on reporting
        folderWatch = -1;
        Announce(false, false);
        if (TryWatch())
        {
            Announce(true, false);
            return;
        }
        // Nothing is there any more: every name known is removed.
        Update(true);
        WaitForFolder();
    }

    // On the reader's thread.
    void Handle(const std::vector<InotifyEvent>& events, bool overflowed)
    {
        std::lock_guard lock(mutex);
        if (!reader)
            return;
        if (folderWatch >= 0)
        {
            std::vector<InotifyEvent> entries;
            bool gone = false;
            for (const InotifyEvent& event : events)
            {
                if (event.watch != folderWatch)
                    continue; // an earlier folder's or parent's watch, ended since
                if (event.mask & kGoneEvents)
                    gone = true;
                else
                    entries.push_back(event);
            }
            Apply(entries, overflowed && !gone);
            if (gone)
                LoseFolder();
            return;
        }
        bool look = overflowed;
        for (const InotifyEvent& event : events)
        {
            if (parentWatch < 0 || event.watch != parentWatch)
                continue;
            if (event.mask & kGoneEvents)
            {
                reader->RemoveWatch(parentWatch);
                parentWatch = -1;
                look = true;
            }
            else if (QFile::decodeName(event.name) == nameInParent)
            {
                look = true;
            }
        }
        if (!look)
            return;
        if (TryWatch())
            Announce(true, false);
        else
            WaitForFolder();
    }

    // ---- The main thread's part: the log lines and the clock.

    // Queues the news that the folder is watched or waited for (`needsClock`: with no parent to
    // watch either). Queued in the order things happened, under the mutex.
    void Announce(bool watching, bool needsClock)
    {
        Platform::RunOnMainThread(
            [weak = weak_from_this(), watching, needsClock]
            {
                if (const std::shared_ptr<State> state = weak.lock())
                    state->Told(watching, needsClock);
            });
    }

    void Told(bool watching, bool needsClock)
    {
        if (cancelled)
            return;
        if (watching)
        {
            if (retry)
                retry->Disarm();
            if (announcedLost)
                QVLog("always", "watching %@ again", path);
            announcedLost = false;
            return;
        }
        if (!announcedLost)
            QVLog("always", "no longer watching %@", path);
        announcedLost = true;
        if (!needsClock)
        {
            if (retry)
                retry->Disarm();
            return;
        }
        if (!retry)
            retry = Platform::Clock::Get().CreateMainTimer(
                [weak = weak_from_this()]
                {
                    if (const std::shared_ptr<State> state = weak.lock())
                        state->TryAgain();
                });
        if (!retry->IsArmed())
            retry->Arm(kRetrySeconds, kRetrySeconds);
    }

    void TryAgain()
    {
        std::lock_guard lock(mutex);
        if (!reader || folderWatch >= 0)
            return;
        if (TryWatch())
            Announce(true, false);
        else
            WaitForFolder();
    }
};

DirectoryMonitorObject::DirectoryMonitorObject(const QString& path) : i_path(path)
{
    QVLog("DirectoryMonitor", "DirectoryMonitorObject new with path %@", path);
    start();
}

DirectoryMonitorObject::~DirectoryMonitorObject()
{
    QVLog("DirectoryMonitor", "DirectoryMonitorObject dealloc %@", i_path);
    cancel();
}

QStringList DirectoryMonitorObject::ListFolder(const QString& path)
{
    QStringList names;
    DIR* folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder))
    {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

void DirectoryMonitorObject::start()
{
    QVAssert(!i_source);
    if (i_source)
        return;
    std::unique_ptr<InotifyReader> reader = InotifyReader::Create();
    if (!reader)
    {
        QVLog("display", "Failed to monitor folder %@", i_path);
        return;
    }
    QVLog("DirectoryMonitor", "DirectoryMonitorObject monitor folder %@", i_path);
    auto state = std::make_shared<State>(i_path);
    {
        std::lock_guard lock(state->mutex);
        state->reader = reader.get();
        // The first listing happens here, after the watch exists, so that a name created as soon
        // as this returns is reported; the reader's thread is then this folder's serial queue.
        if (!state->TryWatch())
        {
            QVLog("display", "Failed to monitor folder %@", i_path);
            state->announcedLost = true;
            state->WaitForFolder();
        }
    }
    reader->Start(nullptr, [state](const std::vector<InotifyEvent>& events, bool overflowed)
                  { state->Handle(events, overflowed); });
    i_source = std::move(reader);
    i_state = std::move(state);
}

void DirectoryMonitorObject::cancel()
{
    if (!i_source)
        return;
    QVLog("DirectoryMonitor", "DirectoryMonitorObject stop monitoring folder %@", i_path);
    {
        std::lock_guard lock(i_state->mutex);
        i_state->reader = nullptr;
    }
    i_state->cancelled = true;
    i_state->retry.reset();
    i_source->Stop();
    i_source.reset();
    i_state.reset();
}

bool DirectoryMonitorObject::isWatchingFolder() const
{
    if (!i_state)
        return false;
    std::lock_guard lock(i_state->mutex);
    return i_state->folderWatch >= 0;
}
