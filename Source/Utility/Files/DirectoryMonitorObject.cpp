#include "Utility/Files/DirectoryMonitorObject.h"

#include <algorithm>
#include <iterator>

#include <dirent.h>
#include <sys/inotify.h>

#include <QFile>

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
    QStringList files;

    void Update(bool notify)
    {
        const QStringList previous = std::move(files);
        files = ListFolder(path);
        if (!notify)
            return;
        QStringList added;
        QStringList removed;
        std::set_difference(files.cbegin(), files.cend(), previous.cbegin(), previous.cend(),
                            std::back_inserter(added));
        std::set_difference(previous.cbegin(), previous.cend(), files.cbegin(), files.cend(),
                            std::back_inserter(removed));
        if (added.isEmpty() && removed.isEmpty())
            return;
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
    // this returns is reported; the reader's thread is then this folder's serial queue, with one
    // listing per batch of events, whatever the events say (an overflow included).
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
