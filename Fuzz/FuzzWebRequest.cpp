// Reads arbitrary bytes as the header block of a web server request, and decodes the path and
// query of every header it accepts, as the request handler does before routing. An accepted
// header is within the size bound, ends with the empty line, has a token for its method, an
// HTTP/1.x version, a path that begins "/", and fields without line breaks; a decoded query keeps
// every "&" and "=" of the original. Any crash, hang, leak, undefined behaviour or disagreement is
// a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Network/HTTPRequestHeader.h"

namespace
{

void Check(const QByteArray& bytes)
{
    const QVResult<HTTPRequestHeader> header = HTTPRequestHeader::Parse(bytes);
    if (!header)
        return;
    if (bytes.size() > HTTPRequestHeader::kMaximumSize || !bytes.endsWith("\r\n\r\n") ||
        bytes.indexOf("\r\n\r\n") != bytes.size() - 4)
        std::abort();
    if (header->Method().isEmpty() || header->Method().contains(' ') || !header->Version().startsWith("HTTP/1."))
        std::abort();
    if (!header->Path().startsWith('/') || header->Path().contains('?') || header->Path().contains('#'))
        std::abort();
    for (const char* name : {"Host", "Authorization", "Content-Length", "Transfer-Encoding", "Cookie"})
    {
        const std::optional<QString> value = header->Field(name);
        if (value && (value->contains(u'\r') || value->contains(u'\n')))
            std::abort();
        if (bool(value) != (header->FieldCount(name) > 0))
            std::abort();
    }
    (void)header->DecodedPath();
    const std::optional<QString> query = header->DecodedQuery();
    if (bool(query) != bool(header->Query()))
        std::abort();
    if (query && (query->count(u'&') != header->Query()->count('&') || query->count(u'=') != header->Query()->count('=')))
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
    Check(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The same bytes as a request line and one field, so that the fuzzer reaches past the
    // framing at once.
    QByteArray framed = "GET /";
    framed.append(reinterpret_cast<const char*>(data), qsizetype(size));
    framed.append("\r\n\r\n");
    Check(framed);
    return 0;
}
