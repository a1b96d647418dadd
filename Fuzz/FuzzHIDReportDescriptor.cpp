// Reads arbitrary bytes as a device's HID report descriptor (a sysfs file a device supplies).
// The reader must stay inside the bytes and, when it finds a page and usage, give 16-bit ones;
// any crash, out-of-bounds read or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include "Platform/Evdev/EvdevInputDevices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t page = 0, usage = 0;
    if (Platform::EvdevInputDevices::PageAndUsageFromReportDescriptor(data, size, page, usage) &&
        (page > 0xFFFF || usage > 0xFFFF))
        abort();
    return 0;
}
