// Reads arbitrary bytes as an XML property list: as they are when the first byte is even, else
// the rest wrapped in a plist element so that most runs reach the values. A value read must
// write back as XML (unless it holds a text XML cannot carry, which the writer refuses with a
// message), and that must read back to an equal value, type for type: any crash, hang, leak,
// undefined behaviour, refusal without a message or changed value is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Larger inputs only repeat what small ones reach, more slowly.
constexpr size_t kMaxInput = 4096;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInput)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray bytes =
        data[0] % 2 == 0 ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))
                         : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + rest +
                               QByteArray("</plist>\n");
    // The binary form has its own target.
    if (XBinaryPropertyList::LooksBinary(bytes))
        return 0;
    const auto value = PlistFromData(bytes);
    if (!value)
    {
        if (value.error().isEmpty())
            std::abort();
        return 0;
    }
    const auto written = PlistToData(*value, PlistFormat::XML);
    if (!written)
    {
        if (written.error().isEmpty())
            std::abort();
        return 0;
    }
    const auto again = PlistFromData(*written);
    if (!again || !PlistEqual(*value, *again))
        std::abort();
    return 0;
}
