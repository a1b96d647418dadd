// Reads arbitrary texts as lines of the downloaded OCR-data index (the bytes as UTF-8, and as raw
// UTF-16 so that lone surrogates arrive too). An entry names a plain file that ends in
// "traineddata" and is neither the orientation file nor a vertical one, with a size that fits
// and a lower-case hexadecimal digest; any crash, hang, leak, undefined behaviour or
// disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "FuzzSupport.h"
#include "MFramework/TesseractFile.h"
#include "Platform/Platform.h"

namespace
{

void Check(const QString& text)
{
    const std::optional<TesseractFile> entry =
        TesseractFile::tesseractFileWithCategoryLine(QStringLiteral("Languages"), text);
    if (!entry)
        return;
    if (entry->size < 0 || !entry->md5 || entry->md5->isEmpty() || entry->name.isEmpty())
        std::abort();
    for (QChar c : *entry->md5)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            std::abort();
    const QString& file = entry->pathname;
    if (file.isEmpty() || file.startsWith(u'.') || file.contains(u'/') || file.contains(u':') ||
        !file.endsWith(QLatin1String("traineddata")) || file.startsWith(QLatin1String("osd.")) ||
        file.contains(QLatin1String("_vert.")))
        std::abort();
    if (entry->fullLanguage() != QLatin1String("Languages/") + entry->shortLanguage())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    return 0;
}
