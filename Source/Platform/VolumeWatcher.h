// Volumes mounted and unmounted, for the volume triggers. The kernel marks a mount table
// (/proc/self/mountinfo) with POLLPRI whenever a mount changes; the watcher then reads the
// volumes again (MountedVolumes) and reports each volume that came or went, by its name (the
// last component of its mount point) and mount point. A static service on the main thread: the
// first handler opens the table and the last one closes it; handler tokens start at 1.
#pragma once

#include <functional>

#include <QString>

namespace Platform
{

class VolumeWatcher
{
public:
    struct Change
    {
        QString name;
        QString path;
        bool mounted; // false: unmounted
    };
    using Handler = std::function<void(const Change&)>;

    static int AddHandler(Handler handler);
    static void RemoveHandler(int token);
    // The mount table watched: /proc/self/mountinfo unless a test points it at another process's
    // (/proc/PID/mountinfo, to see the mounts of a child in a mount namespace of its own). Takes
    // effect at once when watching.
    static void SetMountTable(const QString& path);
    // Whether a table is open and watched.
    static bool IsWatching();
};

} // namespace Platform
