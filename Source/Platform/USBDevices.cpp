#include "Platform/USBDevices.h"


#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedUSBDevices.h"
#include "Platform/Udev/UdevUSBDevices.h"

namespace Platform
{

namespace
{
std::shared_ptr<USBDevices>& InstalledUSBDevices()
{
    static std::shared_ptr<USBDevices> devices = std::make_shared<USBDevices>();
    return devices;
}

// USB string descriptors hold at most 126 characters; anything longer is not a product name.
constexpr qsizetype kLongestName = 126;
} // namespace

QVResult<std::vector<USBDevices::Device>> USBDevices::Enumerate()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing USB devices")));
}

QVResult<bool> USBDevices::Watch(Observer)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Watching USB devices")));
}

QVResult<QStringList> USBDevices::DeviceNames()
{
    const auto devices = Enumerate();
    if (!devices)
        return QVFailure(devices.error());
    QStringList names;
    for (const Device& device : *devices)
        names.append(device.name);
    return names;
}

QString USBDevices::NameFromProductBytes(const QByteArray& bytes)
{
    return PrintableDeviceName(bytes, kLongestName);
}

USBDevices& USBDevices::Current()
{
    return *InstalledUSBDevices();
}

std::shared_ptr<USBDevices> USBDevices::CurrentShared()
{
    return InstalledUSBDevices();
}

void USBDevices::Install(std::shared_ptr<USBDevices> devices)
{
    InstalledUSBDevices() = devices ? std::move(devices) : std::make_shared<USBDevices>();
}

std::shared_ptr<USBDevices> USBDevices::Choose()
{
    std::shared_ptr<USBDevices> devices;
    const QString file = qEnvironmentVariable("QUAVREL_SIMULATED_USB");
    if (!file.isEmpty())
    {
        auto simulated = std::make_shared<SimulatedUSBDevices>();
        simulated->FollowFile(file);
        devices = simulated;
    }
    else if (auto udev = UdevUSBDevices::Open())
        devices = udev;
    else
        devices = std::make_shared<USBDevices>();
    Log("always", QStringLiteral("USB devices: %1").arg(devices->Name()));
    return devices;
}

} // namespace Platform
