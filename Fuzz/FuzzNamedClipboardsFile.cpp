// Reads arbitrary bytes as a named-clipboards file, named clipboard after named clipboard as
// the store loads it, and writes each one back. Any crash, leak, hang or oversized allocation is
// a finding.
#include <cstdint>

#include <QByteArray>

#include "FuzzSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ChunkedFileRead reader(&bytes);
    QByteArray written;
    ChunkedFileWrite writer(&written);
    while (!reader.Error() && reader.GetTag() != kChunkedFileEndTag)
        CSClipboardDataSet::MakeShared(reader)->SaveToChunkedFile(writer);
    writer.Close();
    return 0;
}
