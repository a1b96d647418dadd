// Reads arbitrary bytes as a device's product string and as a simulated device list. Every name
// must be printable text of bounded length; any crash, hang or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Platform/Simulated/SimulatedUSBDevices.h"

namespace
{
void Check(const QString& name)
{
    if (name.size() > 126)
        std::abort();
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(Platform::USBDevices::NameFromProductBytes(input));
    for (const auto& device : Platform::SimulatedUSBDevices::ParseDeviceFile(input))
    {
        if (device.path.isEmpty())
            std::abort();
        Check(device.name);
    }
    return 0;
}
