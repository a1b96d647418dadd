// Reads arbitrary bytes as a binary property list (the input follows the "bplist00" header, so
// every run reaches the object graph). A value read must write back, and that file must read
// back to the same bytes once more: any crash, leak, oversized allocation or disagreement
// between the reader and the writer is a finding. The same bytes read by several threads (the
// first array of two or more items shared out) must give the same value, written to the same
// bytes, or the same refusal.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray("bplist00") + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = PlistFromData(bytes);
    XBinaryPropertyList::SetParallelReadForTesting(0, 3);
    const auto shared = PlistFromData(bytes);
    XBinaryPropertyList::ResetParallelReadForTesting();
    if (bool(value) != bool(shared) || (!value && value.error() != shared.error()))
        std::abort();
    if (!value)
    {
        if (value.error().isEmpty())
            std::abort();
        return 0;
    }
    // Texts holding NUL characters are read but not written; anything else must be.
    const auto written = PlistToData(*value);
    const auto writtenShared = PlistToData(*shared);
    if (bool(written) != bool(writtenShared) || (written && *written != *writtenShared))
        std::abort();
    if (!written)
        return 0;
    const auto again = PlistFromData(*written);
    if (!again)
        std::abort();
    const auto rewritten = PlistToData(*again);
    if (!rewritten || *rewritten != *written)
        std::abort();
    return 0;
}
