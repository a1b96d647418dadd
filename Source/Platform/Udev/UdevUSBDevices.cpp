#include "Platform/Udev/UdevUSBDevices.h"

#include <unistd.h>

#include <libudev.h>

#include <QSocketNotifier>

#include "Platform/Desktop.h"

namespace Platform
{

struct UdevUSBDevices::Handles
{
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    ~Handles()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

namespace
{
USBDevices::Device DeviceOf(udev_device* device)
{
    USBDevices::Device result;
    result.path = QString::fromUtf8(udev_device_get_syspath(device));
    if (const char* product = udev_device_get_sysattr_value(device, "product"))
        result.name = USBDevices::NameFromProductBytes(QByteArray(product));
    return result;
}

// libudev opens its monitor without the daemon too, but then nothing ever arrives on it.
bool UdevDaemonRuns()
{
    return ::access("/run/udev/control", F_OK) == 0;
}
} // namespace

UdevUSBDevices::UdevUSBDevices() : mHandles(std::make_unique<Handles>()) {}

UdevUSBDevices::~UdevUSBDevices()
{
    Unwatch();
}

std::shared_ptr<UdevUSBDevices> UdevUSBDevices::Open()
{
    std::shared_ptr<UdevUSBDevices> devices(new UdevUSBDevices);
    devices->mHandles->context = udev_new();
    if (!devices->mHandles->context)
        return nullptr;
    return devices;
}

QVResult<std::vector<USBDevices::Device>> UdevUSBDevices::Enumerate()
{
    udev_enumerate* enumerate = udev_enumerate_new(mHandles->context);
    if (!enumerate)
        return QVFailure(QStringLiteral("Listing USB devices failed"));
    udev_enumerate_add_match_subsystem(enumerate, "usb");
    udev_enumerate_add_match_property(enumerate, "DEVTYPE", "usb_device");
    std::vector<Device> devices;
    if (udev_enumerate_scan_devices(enumerate) >= 0)
    {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device* device =
                udev_device_new_from_syspath(mHandles->context, udev_list_entry_get_name(entry));
            if (!device)
                continue; // gone meanwhile
            devices.push_back(DeviceOf(device));
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
    return devices;
}

QVResult<bool> UdevUSBDevices::Watch(Observer observer)
{
    Unwatch();
    if (!UdevDaemonRuns())
        return QVFailure(DesktopNotAvailable(QStringLiteral("Watching USB devices")));
    udev_monitor* monitor = udev_monitor_new_from_netlink(mHandles->context, "udev");
    if (!monitor)
        return QVFailure(DesktopNotAvailable(QStringLiteral("Watching USB devices")));
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(monitor) < 0)
    {
        udev_monitor_unref(monitor);
        return QVFailure(DesktopNotAvailable(QStringLiteral("Watching USB devices")));
    }
    mHandles->monitor = monitor;
    mObserver = std::move(observer);
    // The monitor's socket is non-blocking: each wake-up reads what has arrived.
    mNotifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor), QSocketNotifier::Read);
    QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] { ReadMonitor(); });
    return true;
}

void UdevUSBDevices::Unwatch()
{
    mNotifier.reset();
    mObserver = nullptr;
    if (mHandles && mHandles->monitor)
    {
        udev_monitor_unref(mHandles->monitor);
        mHandles->monitor = nullptr;
    }
}

void UdevUSBDevices::ReadMonitor()
{
    while (mHandles->monitor)
    {
        udev_device* device = udev_monitor_receive_device(mHandles->monitor);
        if (!device)
            return;
        const char* action = udev_device_get_action(device);
        const QByteArray what(action ? action : "");
        const Device found = DeviceOf(device);
        udev_device_unref(device);
        // The observer may stop watching from inside the call: it runs from a copy.
        if (const Observer observer = mObserver; observer && (what == "add" || what == "remove"))
            observer(found, what == "add");
    }
}

} // namespace Platform
