// Small helpers on byte arrays: digests, a byte-wise ordering and iteration.
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>

namespace qvr
{
// The 16-byte MD5 digest.
QByteArray md5(const QByteArray& data);
// The digest's first and last 8 bytes, each read as a little-endian 64-bit number, combined by
// exclusive or.
uint64_t md5i64(const QByteArray& data);

// Receiver against other (nullptr: none, which gives 1). At the first differing byte: 1 when
// the receiver's byte is the smaller, -1 when it is the larger; with no difference a shorter
// receiver gives -1, a longer one 1.
int compareData(const QByteArray& data, const QByteArray* other);
inline int compareData(const QByteArray& data, const QByteArray& other)
{
    return compareData(data, &other);
}
// Either side may be none: present against none gives 1, none against present -1, both none 0.
int compareData(const QByteArray* a, const QByteArray* b);

void doWithBlock(const QByteArray& data, const std::function<void(uint8_t)>& block);
} // namespace qvr

// The data itself, or empty data for none.
QByteArray NonNullData(const QByteArray* data);
