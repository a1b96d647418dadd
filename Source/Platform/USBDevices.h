// The USB devices attached to the machine: the devices present now, and, for a watcher, each
// arrival and removal afterwards. A device is known by its sysfs path, so two identical devices
// are two devices. The installed source is `none` (every call fails with "... is not available on
// this system") until a program or test installs another: `udev` (libudev, the "usb" subsystem's
// "usb_device" devices) or `simulated` (a list that tests change, or a file that an outside test
// rewrites).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

class USBDevices
{
public:
    struct Device
    {
        QString path; // the sysfs path, unique while the device is attached
        QString name; // the product string, empty when the device has none
    };
    // `added` false: the device at `device.path` went (its name may be empty then).
    using Observer = std::function<void(const Device& device, bool added)>;

    virtual ~USBDevices() = default;

    virtual QString Name() const { return QStringLiteral("none"); }
    // The devices attached now.
    virtual QVResult<std::vector<Device>> Enumerate();
    // From now until Unwatch, reports each arrival and removal to `observer` on the main thread,
    // after the call returns. A failure says why none will come. Main thread.
    virtual QVResult<bool> Watch(Observer observer);
    virtual void Unwatch() {}

    // The names of the devices attached now, one for each device.
    QVResult<QStringList> DeviceNames();

    // A product string as it comes from the device (any bytes): valid UTF-8 is kept, anything else
    // is read as ASCII with '?' for each byte outside it; control characters become blanks and the
    // length is bounded, so a name is always printable text.
    static QString NameFromProductBytes(const QByteArray& bytes);

    static USBDevices& Current();
    static std::shared_ptr<USBDevices> CurrentShared();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<USBDevices> devices);
    // What the engine uses: `simulated` following the file named by QUAVREL_SIMULATED_USB when that
    // is set, else `udev` when libudev can read the devices, else `none`. Logs its choice.
    static std::shared_ptr<USBDevices> Choose();
};

} // namespace Platform
