// Watches one folder for entries added, removed or renamed; the names that differ from those known
// before go to DirectoryMonitor on the main thread. Events name the entries that changed; when the
// kernel's queue overflows, or the folder itself goes, the folder is listed again in full, so a
// burst never loses a name.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "Utility/Files/InotifyReader.h"

class DirectoryMonitorObject
{
public:
    // Starts watching at once.
    explicit DirectoryMonitorObject(const QString& path);
    ~DirectoryMonitorObject();

    DirectoryMonitorObject(const DirectoryMonitorObject&) = delete;
    DirectoryMonitorObject& operator=(const DirectoryMonitorObject&) = delete;

    // Opens the folder for events and lists it once without reporting; without success the
    // object stays without a source.
    void start();
    void cancel();
    bool hasSource() const { return i_source != nullptr; }
    const QString& path() const { return i_path; }

    // The folder's entry names, sorted; an unreadable or missing folder has none.
    static QStringList ListFolder(const QString& path);

    struct Listing;

private:
    std::unique_ptr<InotifyReader> i_source;
    std::shared_ptr<Listing> i_files; // the names at the last listing, owned by the reader's thread
    QString i_path;
};
