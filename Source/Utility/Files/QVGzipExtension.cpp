#include "Utility/Files/QVGzipExtension.h"

#include <algorithm>

#include <zlib.h>

#include "XCAF/XErrorHandler.h"

std::optional<QByteArray> qvr::gzipInflate(const QByteArray& data, qsizetype maxLength)
{
    if (data.isEmpty())
        return data;

    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    // 15 window bits plus 32: zlib or gzip header, detected.
    if (inflateInit2(&stream, 47) != Z_OK)
        return std::nullopt;

    QByteArray out;
    qsizetype capacity = std::min<qsizetype>(maxLength, std::max<qsizetype>(data.size() * 4, 128));
    out.resize(capacity);
    qsizetype produced = 0;
    int status = Z_OK;
    bool overLimit = false;
    while (status == Z_OK)
    {
        if (produced >= capacity)
        {
            if (capacity >= maxLength)
            {
                // Only a stream that still has output to give is over the limit; one that
                // ends exactly at the limit is fine, so probe with one more byte of room.
                char probe;
                stream.next_out = reinterpret_cast<Bytef*>(&probe);
                stream.avail_out = 1;
                status = inflate(&stream, Z_SYNC_FLUSH);
                overLimit = stream.avail_out == 0;
                break;
            }
            // Grow geometrically: a stream that inflates a hundredfold must not cost a
            // hundred copies of its output.
            capacity = std::min(maxLength, capacity * 2);
            out.resize(capacity);
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(std::min<qsizetype>(capacity - produced, UINT32_MAX));
        status = inflate(&stream, Z_SYNC_FLUSH);
        produced = static_cast<qsizetype>(reinterpret_cast<char*>(stream.next_out) - out.data());
    }
    const bool closed = inflateEnd(&stream) == Z_OK;
    if (overLimit)
    {
        QVLog("always", "gzipInflate: output would exceed %lld bytes, refused", static_cast<long long>(maxLength));
        return std::nullopt;
    }
    if (status != Z_STREAM_END || !closed)
        return std::nullopt;
    out.truncate(produced);
    out.squeeze();
    return out;
}
