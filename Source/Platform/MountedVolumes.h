// The mounted volumes a user would see: the mounts of /proc/self/mountinfo without the system's
// own (pseudo file systems such as proc, sysfs, tmpfs, cgroups and overlays, and mounts under
// /proc, /sys, /dev, /run, /boot and /snap other than /run/media). A volume's name is the last
// component of its mount point; the root's is "/".
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QStringList>

namespace Platform
{

class MountedVolumes
{
public:
    struct Volume
    {
        QString name;
        QString path; // the mount point
    };

    // The volumes, in mount order; a test's list while one is set.
    static std::vector<Volume> List();
    // The volumes of the mounts described by `mountInfo`; lines that do not parse are skipped.
    static std::vector<Volume> ParseMountInfoVolumes(const QByteArray& mountInfo);
    // Replaces the system's volumes until reset with nullopt.
    static void SetVolumesForTesting(std::optional<std::vector<Volume>> volumes);
    // The names, in mount order; a test's list while one is set.
    static QStringList Names();
    // The names of the mounts described by `mountInfo` (the kernel's format); lines that do
    // not parse are skipped.
    static QStringList ParseMountInfo(const QByteArray& mountInfo);
    // Replaces the system's list until reset with nullopt.
    static void SetNamesForTesting(std::optional<QStringList> names);
};

} // namespace Platform
