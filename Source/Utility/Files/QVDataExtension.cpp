#include "Utility/Files/QVDataExtension.h"

#include <cstring>

#include "Utility/Files/MMD5.h"

QByteArray qvr::md5(const QByteArray& data)
{
    const MMD5::Digest digest(data);
    return QByteArray(reinterpret_cast<const char*>(digest.Bytes().data()), 16);
}

uint64_t qvr::md5i64(const QByteArray& data)
{
    const MMD5::Digest digest(data);
    uint64_t first = 0;
    uint64_t last = 0;
    for (int i = 7; i >= 0; --i)
    {
        first = (first << 8) | digest.Bytes()[i];
        last = (last << 8) | digest.Bytes()[8 + i];
    }
    return first ^ last;
}

int qvr::compareData(const QByteArray& data, const QByteArray* other)
{
    if (!other)
        return 1;
    const qsizetype common = std::min(data.size(), other->size());
    const int difference = common ? std::memcmp(data.constData(), other->constData(), static_cast<size_t>(common)) : 0;
    // memcmp compares as unsigned bytes; this order is the reverse of it.
    if (difference < 0)
        return 1;
    if (difference > 0)
        return -1;
    if (data.size() < other->size())
        return -1;
    return data.size() > other->size() ? 1 : 0;
}

int qvr::compareData(const QByteArray* a, const QByteArray* b)
{
    if (a)
        return b ? compareData(*a, b) : 1;
    return b ? -1 : 0;
}

void qvr::doWithBlock(const QByteArray& data, const std::function<void(uint8_t)>& block)
{
    for (const char byte : data)
        block(static_cast<uint8_t>(byte));
}

QByteArray NonNullData(const QByteArray* data)
{
    return data ? *data : QByteArray();
}
