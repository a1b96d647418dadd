// The mounted volumes a user would see: the mounts of /proc/self/mountinfo without the system's
// own (pseudo file systems such as proc, sysfs, tmpfs, cgroups and overlays, and mounts under
// /proc, /sys, /dev, /run, /boot and /snap other than /run/media). A volume's name is the last
// component of its mount point; the root's is "/".
#pragma once

#include <optional>

#include <QByteArray>
#include <QStringList>

namespace Platform
{

class MountedVolumes
{
public:
    // The names, in mount order; a test's list while one is set.
    static QStringList Names();
    // The names of the mounts described by `mountInfo` (the kernel's format); lines that do
    // not parse are skipped.
    static QStringList ParseMountInfo(const QByteArray& mountInfo);
    // Replaces the system's list until reset with nullopt.
    static void SetNamesForTesting(std::optional<QStringList> names);
};

} // namespace Platform
