// Parses arbitrary bytes as an xkb rules file (the XML list of installed keyboard layouts).
// Every entry it reports must have a name and an identifier; any crash, hang or undefined
// behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Platform/KeyboardLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Platform::KeyboardLayoutEntry& entry : Platform::KeyboardLayout::LayoutsInRules(input))
        if (entry.layoutID.isEmpty())
            std::abort();
    return 0;
}
