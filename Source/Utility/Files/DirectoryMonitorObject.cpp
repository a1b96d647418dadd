#include "Utility/Files/DirectoryMonitorObject.h"

#include <algorithm>
#include <iterator>

#include <dirent.h>
#include <sys/inotify.h>

#include <QFile>
#include <QHash>
#include <QSet>

#include "Platform/Platform.h"
#include "Utility/Files/DirectoryMonitor.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Entries created, deleted or renamed in or out, and the folder itself going away.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

struct DirectoryMonitorObject::Listing
{
    QString path;
    QSet<QString> files;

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

    // Applies one batch of events to the known names. The names an event carries are exactly
    // what a new listing would show differently, so a burst costs one step per event rather than
    // one listing per batch; only a batch the kernel could not deliver whole (an overflow) or the
    // folder itself going away needs the listing.
    void Apply(const std::vector<InotifyEvent>& events, bool overflowed)
    {
        bool relist = overflowed;
        QHash<QString, bool> before; // each touched name: known at the start of the batch
        for (const InotifyEvent& event : events)
        {
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
                relist = true;
            if (relist || event.name.isEmpty())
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
        if (relist)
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
    if (!reader || reader->AddWatch(i_path, kFolderEvents) < 0)
    {
        QVLog("display", "Failed to monitor folder %@", i_path);
        return;
    }
    QVLog("DirectoryMonitor", "DirectoryMonitorObject monitor folder %@", i_path);
    if (!i_files)
    {
        i_files = std::make_shared<Listing>();
        i_files->path = i_path;
    }
    // The first listing happens here, after the watch exists, so that a name created as soon as
    // this returns is reported; the reader's thread is then this folder's serial queue.
    i_files->Update(false);
    reader->Start(nullptr,
                  [listing = i_files](const std::vector<InotifyEvent>&, bool) { listing->Update(true); });
    i_source = std::move(reader);
}

void DirectoryMonitorObject::cancel()
{
    if (!i_source)
        return;
    QVLog("DirectoryMonitor", "DirectoryMonitorObject stop monitoring folder %@", i_path);
    i_source->Stop();
    i_source.reset();
}
