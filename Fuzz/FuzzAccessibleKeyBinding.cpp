// Reads arbitrary bytes as another application's menu key binding. A parsed binding names one
// key and keeps its flags within the four modifier bits; any crash, hang or undefined behaviour
// is a finding.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "Platform/Accessibility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString binding = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto parsed = Platform::ParseAccessibleKeyBinding(binding))
        if (parsed->first.isEmpty() || parsed->second < 0 || parsed->second > 15)
            std::abort();
    return 0;
}
