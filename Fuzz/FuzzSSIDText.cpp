// Reads arbitrary bytes as an access point's SSID. The text must hold no NUL and be no longer
// than the 32 bytes an SSID may have; any crash, hang or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Platform/NetworkManager/NetworkManagerBus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString ssid = Platform::SSIDText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (ssid.size() > 32 || ssid.contains(QChar(u'\0')))
        std::abort();
    return 0;
}
