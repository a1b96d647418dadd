// Inflating zlib and gzip data (the header is recognised automatically).
#pragma once

#include <optional>

#include <QByteArray>

namespace qvr
{
// The default ceiling on inflated output. A small compressed input can claim gigabytes (a
// decompression bomb); inflation stops and fails once the output would pass the ceiling.
constexpr qsizetype kGzipInflateDefaultLimit = qsizetype(512) * 1024 * 1024;

// Empty data comes back as it is. nullopt for a damaged or truncated stream, or when the
// output would exceed `maxLength`.
std::optional<QByteArray> gzipInflate(const QByteArray& data, qsizetype maxLength = kGzipInflateDefaultLimit);
} // namespace qvr
