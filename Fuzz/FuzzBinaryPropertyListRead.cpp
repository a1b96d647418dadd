// Reads arbitrary bytes as a binary property list (the input follows the "bplist00" header, so
// every run reaches the object graph). A value read must write back, and that file must read
// back to the same bytes once more: any crash, leak, oversized allocation or disagreement
// between the reader and the writer is a finding. The same bytes read by several threads (the
// first array of two or more items shared out) must give the same value, written to the same
// bytes, or the same refusal. So must a read that hands out the items of one of the root's
// arrays while it reads: put back, they make the same value.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

namespace
{
class Collected : public XBinaryPropertyList::ItemSink
{
public:
    void Begin() override { ++begun; }
    void Item(QVariant&& item) override
    {
        if (begun != 1)
            std::abort();
        items.append(std::move(item));
    }
    int begun = 0;
    QVariantList items;
};

// The root's first key, or a key no file has when the root is no dictionary with keys.
QString StreamedKey(const QVResult<QVariant>& value)
{
    if (value && PlistIsDictionary(*value) && !PlistDictionary(*value)->isEmpty())
        return PlistDictionary(*value)->firstKey();
    return QStringLiteral("MacroGroups");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray("bplist00") + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = PlistFromData(bytes);
    XBinaryPropertyList::SetParallelReadForTesting(0, 3);
    const auto shared = PlistFromData(bytes);
    XBinaryPropertyList::ResetParallelReadForTesting();
    if (bool(value) != bool(shared) || (!value && value.error() != shared.error()))
        std::abort();
    Collected collected;
    auto streamed = XBinaryPropertyList::Read(bytes, StreamedKey(value), collected);
    if (bool(value) != bool(streamed) || (!value && value.error() != streamed.error()))
        std::abort();
    if (streamed && collected.begun)
    {
        QVariantMap root = *PlistDictionary(*streamed);
        root.insert(StreamedKey(value), collected.items);
        streamed = QVariant(root);
    }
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
    const auto writtenStreamed = PlistToData(*streamed);
    if (bool(written) != bool(writtenStreamed) || (written && *written != *writtenStreamed))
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
