// Watches one folder for entries added, removed or renamed; the names that differ from those known
// before go to DirectoryMonitor on the main thread. Events name the entries that changed; when the
// kernel's queue overflows, the folder is listed again in full, so a burst never loses a name.
//
// A watch belongs to the folder, not to its path: once the folder is deleted, renamed away or
// replaced (by a new folder or a link), nothing more would ever arrive. So when it goes, its names
// are reported as removed, the log says "no longer watching <folder>" once, and the monitor waits
// for the path to name a folder again: through the parent folder's events while the parent can be
// watched, otherwise by trying again on the clock. When it can watch the path again it logs
// "watching <folder> again" and reports the names found there as added. A folder that cannot be
// watched when the monitor starts (missing or unreadable) waits the same way.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "Utility/Files/InotifyReader.h"

class DirectoryMonitorObject
{
public:
    // How often the path is tried again while neither it nor its parent can be watched.
    static constexpr double kRetrySeconds = 2.0;

    // Starts watching at once.
    explicit DirectoryMonitorObject(const QString& path);
    ~DirectoryMonitorObject();

    DirectoryMonitorObject(const DirectoryMonitorObject&) = delete;
    DirectoryMonitorObject& operator=(const DirectoryMonitorObject&) = delete;

    // Starts the reader and watches the folder, or waits for it as above. Without a reader (no
    // inotify instance) the object stays without a source.
    void start();
    void cancel();
    bool hasSource() const { return i_source != nullptr; }
    const QString& path() const { return i_path; }
    // Whether the folder itself is watched now, rather than waited for (tests).
    bool isWatchingFolder() const;

    // The folder's entry names, sorted; an unreadable or missing folder has none.
    static QStringList ListFolder(const QString& path);

    struct State;

private:
    std::unique_ptr<InotifyReader> i_source;
    std::shared_ptr<State> i_state; // shared with the reader's thread and queued main-thread work
    QString i_path;
};
