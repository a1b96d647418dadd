// Reads arbitrary bytes as RTF, as an RTFD container, and as RTF given the attachments of a
// container, then writes whatever was read back as RTF and reads that again. Any crash, hang,
// leak or oversized allocation is a finding, and so is a text that does not survive its own
// round trip.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Utility/Text/QVRTFDContainer.h"
#include "Utility/Text/QVRTFReader.h"
#include "Utility/Text/QVRTFWriter.h"
#include "Utility/Text/QVStyledText.h"

namespace
{

void CheckRoundTrip(const QVStyledText& text)
{
    QVRTFWriter::Attachments written;
    const QByteArray rtf = QVRTFWriter::Write(text, &written);
    const QVRTFReader::Attachments attachments(written.begin(), written.end());
    const QVResult<QVStyledText> again = QVRTFReader::Read(rtf, &attachments);
    if (!again || again->String() != text.String())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const QVResult<QVStyledText> text = QVRTFReader::Read(bytes))
        CheckRoundTrip(*text);

    // The same bytes as RTF with a few attachments that the references may name.
    const QVRTFReader::Attachments attachments{{"1.png", bytes.left(64)}, {"2 a.txt", "text"}};
    if (const QVResult<QVStyledText> text = QVRTFReader::Read(bytes, &attachments))
        CheckRoundTrip(*text);

    if (const QVResult<QVRTFDContainer::Contents> contents = QVRTFDContainer::Unpack(bytes))
        if (const QVResult<QVStyledText> text = QVRTFReader::Read(contents->rtf, &contents->attachments))
            CheckRoundTrip(*text);
    return 0;
}
