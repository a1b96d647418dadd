#include "Platform/MountedVolumes.h"

#include <QFile>
#include <QSet>

namespace Platform
{
namespace
{
std::optional<QStringList>& TestNames()
{
    static std::optional<QStringList> names;
    return names;
}

std::optional<std::vector<MountedVolumes::Volume>>& TestVolumes()
{
    static std::optional<std::vector<MountedVolumes::Volume>> volumes;
    return volumes;
}

// Mount points escape blanks, tabs, new lines and backslashes as three octal digits.
QByteArray Unescaped(const QByteArray& field)
{
    QByteArray result;
    result.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i)
    {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size())
        {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.size() == 3 ? digits.toInt(&ok, 8) : 0;
            if (ok && value > 0 && value < 256)
            {
                result.append(char(value));
                i += 3;
                continue;
            }
        }
        result.append(c);
    }
    return result;
}

bool IsSystemType(const QByteArray& type)
{
    static const QSet<QByteArray> types{
        "proc",       "sysfs",   "devtmpfs",    "devpts",    "tmpfs",           "cgroup",      "cgroup2",
        "securityfs", "debugfs", "tracefs",     "mqueue",    "hugetlbfs",       "fusectl",     "configfs",
        "pstore",     "bpf",     "binfmt_misc", "autofs",    "efivarfs",        "rpc_pipefs",  "nsfs",
        "ramfs",      "overlay", "squashfs",    "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
    return types.contains(type);
}

bool IsSystemPlace(const QByteArray& point)
{
    static const char* const places[] = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"};
    if (point.startsWith("/run/media/"))
        return false;
    for (const char* place : places)
    {
        const QByteArray prefix(place);
        if (point == prefix || point.startsWith(prefix + '/'))
            return true;
    }
    return false;
}
} // namespace

std::vector<MountedVolumes::Volume> MountedVolumes::ParseMountInfoVolumes(const QByteArray& mountInfo)
{
    std::vector<Volume> volumes;
    for (const QByteArray& line : mountInfo.split('\n'))
    {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 6 || separator + 1 >= fields.size())
            continue;
        const QByteArray point = Unescaped(fields.at(4));
        if (!point.startsWith('/') || IsSystemType(fields.at(separator + 1)) || IsSystemPlace(point))
            continue;
        const QString path = QString::fromUtf8(point);
        if (point == "/")
        {
            volumes.push_back({QStringLiteral("/"), path});
            continue;
        }
        const QString name = QString::fromUtf8(point.mid(point.lastIndexOf('/') + 1));
        if (!name.isEmpty())
            volumes.push_back({name, path});
    }
    return volumes;
}

QStringList MountedVolumes::ParseMountInfo(const QByteArray& mountInfo)
{
    QStringList names;
    for (const Volume& volume : ParseMountInfoVolumes(mountInfo))
        names.append(volume.name);
    return names;
}

std::vector<MountedVolumes::Volume> MountedVolumes::List()
{
    if (TestVolumes())
        return *TestVolumes();
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseMountInfoVolumes(file.readAll());
}

void MountedVolumes::SetVolumesForTesting(std::optional<std::vector<Volume>> volumes)
{
    TestVolumes() = std::move(volumes);
}

QStringList MountedVolumes::Names()
{
    if (TestNames())
        return *TestNames();
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseMountInfo(file.readAll());
}

void MountedVolumes::SetNamesForTesting(std::optional<QStringList> names)
{
    TestNames() = std::move(names);
}

} // namespace Platform
