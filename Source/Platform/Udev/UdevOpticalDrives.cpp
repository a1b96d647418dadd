#include "Platform/OpticalDrives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <libudev.h>

namespace Platform
{

namespace
{
std::vector<QString> ListOpticalDrives()
{
    std::vector<QString> nodes;
    udev* context = udev_new();
    if (!context)
        return nodes;
    if (udev_enumerate* enumerate = udev_enumerate_new(context))
    {
        udev_enumerate_add_match_subsystem(enumerate, "block");
        udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
        if (udev_enumerate_scan_devices(enumerate) >= 0)
        {
            udev_list_entry* entry = nullptr;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
            {
                udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
                if (!device)
                    continue;
                // Whole drives only: a disc's partitions have nodes of their own.
                const char* type = udev_device_get_devtype(device);
                const char* node = udev_device_get_devnode(device);
                if (node && (!type || qstrcmp(type, "disk") == 0))
                    nodes.push_back(QString::fromLocal8Bit(node));
                udev_device_unref(device);
            }
        }
        udev_enumerate_unref(enumerate);
    }
    udev_unref(context);
    return nodes;
}

std::optional<OpticalDrives::Access>& Installed()
{
    static std::optional<OpticalDrives::Access> access;
    return access;
}

int SendRequest(const QString& node, unsigned long request)
{
    const int fd = ::open(node.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = ::ioctl(fd, request, 0);
    ::close(fd);
    return result;
}
} // namespace

OpticalDrives::Access OpticalDrives::RealAccess()
{
    return {&ListOpticalDrives, &SendRequest};
}

void OpticalDrives::Install(std::optional<Access> access)
{
    Installed() = std::move(access);
}

QVResult<void> OpticalDrives::OpenOrClose()
{
    return OpenOrClose(Installed().value_or(RealAccess()));
}

QVResult<void> OpticalDrives::OpenOrClose(const Access& access)
{
    const std::vector<QString> drives = access.list();
    for (const QString& drive : drives)
        if (access.request(drive, CDROM_DRIVE_STATUS) == CDS_TRAY_OPEN && access.request(drive, CDROMCLOSETRAY) == 0)
            return {};
    for (const QString& drive : drives)
        if (access.request(drive, CDROM_DRIVE_STATUS) == CDS_DISC_OK && access.request(drive, CDROMEJECT) == 0)
            return {};
    for (const QString& drive : drives)
    {
        const int capabilities = access.request(drive, CDROM_GET_CAPABILITY);
        if (capabilities > 0 && (capabilities & CDC_OPEN_TRAY) && access.request(drive, CDROMEJECT) == 0)
            return {};
    }
    return QVFailure(QStringLiteral("OpenCloseCDROM could not find a device to open/close"));
}

} // namespace Platform
