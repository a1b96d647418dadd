// Base64 (RFC 4648 alphabet) as the text filters and device transfers use it: lines of 72
// characters and always a final line feed.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvr
{
// Line feed after every 72 characters and at the end (empty data gives "\n" alone; data
// ending exactly at a line end gives two line feeds).
QString stringWithBase64Data(const QByteArray& data);
} // namespace qvr

// Ignores every byte outside the alphabet ("=", white space, anything else); a trailing group
// of 2 or 3 characters gives 1 or 2 bytes, a single trailing character nothing.
QByteArray Base64Decode(const QString& text);
