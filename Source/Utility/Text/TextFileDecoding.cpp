#include "Utility/Text/TextFileDecoding.h"

#include <initializer_list>

#include <QStringDecoder>

#include "Platform/QVFormat.h"
#include "Utility/Text/QVStringEncoding.h"

namespace
{
bool StartsWith(const QByteArray& data, std::initializer_list<unsigned char> mark)
{
    if (data.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char byte : mark)
        if (static_cast<unsigned char>(data[i++]) != byte)
            return false;
    return true;
}
} // namespace

QVResult<QString> DecodeTextFileData(const QByteArray& data)
{
    struct Mark
    {
        std::initializer_list<unsigned char> bytes;
        QVStringEncoding encoding;
        const char* name;
    };
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    const Mark marks[] = {
        {{0x00, 0x00, 0xFE, 0xFF}, kQVUTF32BigEndianStringEncoding, "UTF-32"},
        {{0xFF, 0xFE, 0x00, 0x00}, kQVUTF32LittleEndianStringEncoding, "UTF-32"},
        {{0xEF, 0xBB, 0xBF}, kQVUTF8StringEncoding, "UTF-8"},
        {{0xFE, 0xFF}, kQVUTF16BigEndianStringEncoding, "UTF-16"},
        {{0xFF, 0xFE}, kQVUTF16LittleEndianStringEncoding, "UTF-16"},
    };
    const auto decode = [](QByteArrayView bytes, QVStringEncoding encoding) -> std::optional<QString>
    {
        if (encoding != kQVUTF8StringEncoding)
            return qvr::stringWithData(bytes.toByteArray(), encoding);
        // Qt's UTF-8 decoder reports malformed sequences too and is much faster on large files
        // than the general converter (whose UTF-16 and UTF-32 checks Qt's lack).
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    };
    for (const Mark& mark : marks)
        if (StartsWith(data, mark.bytes))
        {
            if (auto text = decode(QByteArrayView(data).sliced(qsizetype(mark.bytes.size())), mark.encoding))
                return *text;
            return QVFailure(QVFormat("the file begins with a %s byte-order mark but is not valid %s",
                                      mark.name, mark.name));
        }
    if (auto text = decode(data, kQVUTF8StringEncoding))
        return *text;
    return QVFailure(QStringLiteral("the file is not text in UTF-8 and has no byte-order mark"));
}
