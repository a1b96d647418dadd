// Reads arbitrary bytes as a running engine's details record. Only 16 bytes make a record, and a
// record written back gives the same bytes; any crash or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "MFramework/QVAppDetails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVAppDetails::OpaqueAppDetails> details = QVAppDetails::Decode(input);
    if (details.has_value() != (size == 16))
        std::abort();
    if (details && QVAppDetails::Encode(*details) != input)
        std::abort();
    return 0;
}
