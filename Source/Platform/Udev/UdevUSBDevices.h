// USB devices through libudev: enumeration of the "usb" subsystem's "usb_device" devices from
// sysfs, and arrivals and removals from the udev monitor socket. Enumeration needs only sysfs;
// the monitor needs the udev daemon (containers usually run none), and says so when it is absent.
#pragma once

#include <memory>

#include "Platform/USBDevices.h"

class QSocketNotifier;

namespace Platform
{

class UdevUSBDevices final : public USBDevices
{
public:
    // Null when libudev cannot start.
    static std::shared_ptr<UdevUSBDevices> Open();
    ~UdevUSBDevices() override;

    QString Name() const override { return QStringLiteral("udev"); }
    QVResult<std::vector<Device>> Enumerate() override;
    QVResult<bool> Watch(Observer observer) override;
    void Unwatch() override;

private:
    struct Handles;
    UdevUSBDevices();
    void ReadMonitor();

    std::unique_ptr<Handles> mHandles;
    std::unique_ptr<QSocketNotifier> mNotifier;
    Observer mObserver;
};

} // namespace Platform
