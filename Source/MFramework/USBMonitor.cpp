#include "MFramework/USBMonitor.h"

#include <algorithm>
#include <vector>

#include "Platform/USBDevices.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
struct MyDeviceData
{
    QString path;
    QString name;
};

// 0 until the devices present at the start are recorded, 1 while watching, 0 again when stopping.
int gWatching = 0;
bool gUSBMonitorStarted = false;
std::vector<MyDeviceData> gDevices;

// Product strings come from the devices themselves: log lines get a bounded copy.
QString ForLog(const QString& name)
{
    constexpr qsizetype kLongest = 64;
    return name.size() > kLongest ? name.left(kLongest) + QStringLiteral("…") : name;
}

void Post(const QString& name, bool attached)
{
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_USBDeviceChange"),
        QVariantMap{{QStringLiteral("Name"), name}, {QStringLiteral("Attached"), attached}});
}

void DeviceAdded(const Platform::USBDevices::Device& device)
{
    // A device seen by the enumeration may be reported again by the monitor that was already
    // armed: its path is already recorded.
    for (const MyDeviceData& data : gDevices)
        if (data.path == device.path)
            return;
    gDevices.push_back({device.path, device.name});
    QVLog("USBMonitor", "Create Device Watcher");
    QVLog("USBMonitor", "Add device %@.", ForLog(device.name));
    if (gWatching)
    {
        QVLog("USBMonitor", "Send notification for device %@ added.", ForLog(device.name));
        Post(device.name, true);
    }
}

void DeviceRemoved(const QString& path)
{
    const auto it = std::find_if(gDevices.begin(), gDevices.end(),
                                 [&](const MyDeviceData& data) { return data.path == path; });
    if (it == gDevices.end())
    {
        QVAssertFailed("pDeviceData");
        return;
    }
    const QString name = it->name;
    QVLog("USBMonitor", "Device %@ removed.", ForLog(name));
    if (gWatching)
    {
        QVLog("USBMonitor", "Send notification for device %@ removed.", ForLog(name));
        Post(name, false);
    }
    gDevices.erase(it);
    QVLog("USBMonitor", "Destroy Device Watcher %@.", ForLog(name));
}
} // namespace

void USBMonitor::Start()
{
    QVAssertMainThread();
    if (gUSBMonitorStarted)
        return;
    gUSBMonitorStarted = true;
    Platform::USBDevices& source = Platform::USBDevices::Current();
    // Armed before the enumeration, so that nothing attached in between is missed.
    const auto watching = source.Watch(
        [](const Platform::USBDevices::Device& device, bool added)
        {
            if (!gUSBMonitorStarted)
                return;
            if (added)
                DeviceAdded(device);
            else
                DeviceRemoved(device.path);
        });
    if (watching)
        QVLog("USBMonitor", "%@", "USBMonitor start matching");
    else
        QVLog("always", "%@", watching.error());
    const auto present = source.Enumerate();
    if (!present)
        QVLog("USBMonitor", "USBMonitor matching returned %@", present.error());
    else
        for (const auto& device : *present)
            DeviceAdded(device);
    gWatching = 1;
}

void USBMonitor::Stop()
{
    gWatching = 0;
    if (!gUSBMonitorStarted)
        return;
    gUSBMonitorStarted = false;
    Platform::USBDevices::Current().Unwatch();
    while (!gDevices.empty())
    {
        QVLog("USBMonitor", "Destroy Device Watcher %@.", ForLog(gDevices.back().name));
        gDevices.pop_back();
    }
}

QStringList USBMonitor::Devices()
{
    QStringList names;
    for (const MyDeviceData& data : gDevices)
        names.append(data.name);
    return names;
}
