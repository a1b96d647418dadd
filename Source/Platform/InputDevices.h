// The input devices attached to the machine (keyboards, mice, game pads, button boxes, pedals):
// the devices present, each arrival and removal, and the input values of the devices opened. A
// device keeps its id while it stays attached. The installed source is `none` (every call fails
// with "Reading input devices is not available on this system", logged once) until a program or
// test installs another: `evdev` (/dev/input/event* found through libudev, read with libevdev,
// never grabbed) or `simulated` (devices and values that tests make).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class InputDevices
{
public:
    struct Device
    {
        uint64_t id = 0;
        std::optional<QString> product; // the device's name, when it has one
        uint32_t vendorID = 0;
        uint32_t productID = 0;
        uint32_t usagePage = 0; // the device's primary usage page and usage
        uint32_t usage = 0;
    };
    // Element kinds, as the values report them.
    enum ElementType : uint32_t
    {
        kMisc = 1,
        kButton = 2,
        kAxis = 3,
    };
    struct Value
    {
        uint64_t device = 0;
        uint32_t type = kButton;
        uint32_t usagePage = 0;
        uint32_t usage = 0;
        uint32_t cookie = 0; // the element within its device
        QByteArray bytes;    // the value, little-endian; its length is the value's size
    };
    struct Listener
    {
        std::function<void(const Device&)> added;
        std::function<void(uint64_t device)> removed;
        std::function<void(const Value&)> value;
    };

    virtual ~InputDevices() = default;

    virtual QString Name() const { return QStringLiteral("none"); }
    // The devices attached now.
    virtual QVResult<std::vector<Device>> Enumerate();
    // Reads the device's values from now until Close; each goes to the watcher.
    virtual QVResult<void> Open(uint64_t device);
    virtual void Close(uint64_t device) { (void)device; }
    // From now until Unwatch, reports arrivals, removals and the values of open devices on the
    // main thread, after the call returns. Main thread.
    virtual QVResult<void> Watch(Listener listener);
    virtual void Unwatch() {}

    // A name as it comes from a device (any bytes): printable, valid UTF-8, bounded.
    static QString NameFromDeviceBytes(const QByteArray& bytes);

    static InputDevices& Current();
    static std::shared_ptr<InputDevices> CurrentShared();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<InputDevices> devices);
    // `evdev` when libudev lists input devices, else `none`; logs which.
    static std::shared_ptr<InputDevices> Choose();

    // Logs "Reading input devices is not available on this system" once and returns it.
    static QString NotAvailable();
};

} // namespace Platform
