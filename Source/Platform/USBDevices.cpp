#include "Platform/USBDevices.h"

#include "Platform/Desktop.h"

namespace Platform
{

namespace
{
std::shared_ptr<USBDevices>& Installed()
{
    static std::shared_ptr<USBDevices> devices = std::make_shared<USBDevices>();
    return devices;
}
} // namespace

QVResult<QStringList> USBDevices::DeviceNames()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing USB devices")));
}

USBDevices& USBDevices::Current()
{
    return *Installed();
}

void USBDevices::Install(std::shared_ptr<USBDevices> devices)
{
    Installed() = devices ? std::move(devices) : std::make_shared<USBDevices>();
}

} // namespace Platform
