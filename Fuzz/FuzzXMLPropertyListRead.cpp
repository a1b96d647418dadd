// Reads arbitrary bytes as an XML property list: as they are when the first byte is even, else
// the rest wrapped in a plist element so that most runs reach the values. A value read must
// write back as XML (unless it holds a text XML cannot carry, which the writer refuses with a
// message), and that must read back to an equal value, type for type, which writes the same text
// again: any crash, hang, leak, undefined behaviour, refusal without a message or changed value
// is a finding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>

#include <QByteArray>

#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Larger inputs only repeat what small ones reach, more slowly.
constexpr size_t kMaxInput = 4096;

// What the text cannot give back equal: a NaN never equals itself, and dates beyond 2^31
// seconds of the reference date are written as the nearest one within (as the format's texts
// always have been). For a value holding either, the texts written from both must agree instead.
bool HoldsWhatXMLCannotKeep(const QVariant& value)
{
    if (PlistIsReal(value))
        return std::isnan(*PlistReal(value));
    if (PlistIsDate(value))
    {
        const qint64 seconds = PlistDate(value)->toSecsSinceEpoch() - 978307200LL;
        return seconds <= std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max();
    }
    if (PlistIsDictionary(value))
    {
        const QVariantMap map = *PlistDictionary(value);
        return std::any_of(map.constBegin(), map.constEnd(), [](const QVariant& item) { return HoldsWhatXMLCannotKeep(item); });
    }
    if (PlistIsArray(value))
    {
        const QVariantList list = *PlistArray(value);
        return std::any_of(list.constBegin(), list.constEnd(), [](const QVariant& item) { return HoldsWhatXMLCannotKeep(item); });
    }
    return false;
}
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
    if (!again)
        std::abort();
    const auto rewritten = PlistToData(*again, PlistFormat::XML);
    if (!rewritten || *rewritten != *written || (!PlistEqual(*value, *again) && !HoldsWhatXMLCannotKeep(*value)))
        std::abort();
    return 0;
}
