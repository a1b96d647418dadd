#include "Platform/InputDevices.h"

#include <atomic>


#include "Platform/Evdev/EvdevInputDevices.h"
#include "Platform/Platform.h"

namespace Platform
{

namespace
{
std::shared_ptr<InputDevices>& InstalledInputDevices()
{
    static std::shared_ptr<InputDevices> devices = std::make_shared<InputDevices>();
    return devices;
}

// Device names from the kernel are at most 255 bytes.
constexpr qsizetype kLongestName = 255;
} // namespace

QString InputDevices::NotAvailable()
{
    static std::atomic<bool> told{false};
    const QString text = QStringLiteral("Reading input devices is not available on this system");
    if (!told.exchange(true))
        Log("always", text);
    return text;
}

QVResult<std::vector<InputDevices::Device>> InputDevices::Enumerate()
{
    return QVFailure(NotAvailable());
}

QVResult<void> InputDevices::Open(uint64_t)
{
    return QVFailure(NotAvailable());
}

QVResult<void> InputDevices::Watch(Listener)
{
    return QVFailure(NotAvailable());
}

QString InputDevices::NameFromDeviceBytes(const QByteArray& bytes)
{
    return PrintableDeviceName(bytes, kLongestName);
}

InputDevices& InputDevices::Current()
{
    return *InstalledInputDevices();
}

std::shared_ptr<InputDevices> InputDevices::CurrentShared()
{
    return InstalledInputDevices();
}

void InputDevices::Install(std::shared_ptr<InputDevices> devices)
{
    InstalledInputDevices() = devices ? std::move(devices) : std::make_shared<InputDevices>();
}

std::shared_ptr<InputDevices> InputDevices::Choose()
{
    std::shared_ptr<InputDevices> devices = EvdevInputDevices::Open();
    if (!devices)
        devices = std::make_shared<InputDevices>();
    Log("always", QStringLiteral("Input devices: %1").arg(devices->Name()));
    return devices;
}

} // namespace Platform
