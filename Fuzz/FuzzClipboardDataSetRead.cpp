// Reads arbitrary bytes as the chunk sequences of clipboard data sets, one after another as a
// history file holds them, deriving each set's text, styled text and title; and reads the bytes
// as the size text of a cached image. Any crash, leak, hang or oversized allocation is a finding.
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Files/ChunkedFileRead.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ChunkedFileRead reader(&bytes);
    // A set that consumes nothing has met a foreign tag: the containing file would read it.
    for (int sets = 0; sets < 1000 && !reader.Error() && reader.GetTag() != 1; ++sets)
    {
        const uint32_t tag = reader.GetTag();
        auto set = XClipboardDataSet::MakeShared(reader);
        set->AttributedString(false);
        set->GetDefaultTitle();
        set->LooksLikePassword();
        set->GetMD5NSString();
        if (reader.GetTag() == tag && tag != 10001 && (tag < 10003 || tag > 10008))
            reader.ReadNothing();
    }
    QVFuzzTexts(data, size, [](const QString& text) { NSSizeFromString(text); });
    return 0;
}
