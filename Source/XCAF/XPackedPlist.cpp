#include "XCAF/XPackedPlist.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include <QDateTime>
#include <QHash>
#include <QVariantList>

#include "XCAF/XPropertyList.h"

namespace
{

enum : uint8_t
{
    kFalse,
    kTrue,
    kInteger,
    kReal,
    kDate,
    kData,
    kLatin1,
    kUTF16,
    kUID,
    kArray,
    kDictionary,
};

// Deeper values are refused (and kept unpacked by the caller): unpacking is recursive.
constexpr unsigned kMaxNesting = 1024;

// The shared keys. Slots are written once, under the lock, before the count that publishes
// them; packed bytes only name published slots, so readers need no lock.
constexpr uint32_t kMaxKeys = 4096;

class KeyTable
{
public:
    static KeyTable& Get()
    {
        // Never destroyed: packed values in statics may still be read while the process exits.
        static KeyTable* const table = new KeyTable;
        return *table;
    }

    // The slot of `key`, added when there is room; nullopt when the table is full.
    std::optional<uint32_t> Find(const QString& key)
    {
        std::lock_guard lock(mMutex);
        if (const auto it = mIDs.constFind(key); it != mIDs.constEnd())
            return it.value();
        const uint32_t count = mCount.load(std::memory_order_relaxed);
        if (count >= kMaxKeys)
            return std::nullopt;
        // A private copy: the key may sit in a large parsed tree that is about to be freed.
        mKeys[count] = QString(key.constData(), key.size());
        mIDs.insert(mKeys[count], count);
        mCount.store(count + 1, std::memory_order_release);
        return count;
    }

    const QString& At(uint32_t id) const { return mKeys[id]; }

private:
    KeyTable() : mKeys(new QString[kMaxKeys]) {}

    std::mutex mMutex;
    QString* mKeys;
    QHash<QString, uint32_t> mIDs;
    std::atomic<uint32_t> mCount{0};
};

void PutVarint(QByteArray& out, uint64_t value)
{
    while (value >= 0x80)
    {
        out.append(char(uint8_t(value) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

uint64_t ZigZag(int64_t value)
{
    return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}

int64_t UnZigZag(uint64_t value)
{
    return int64_t(value >> 1) ^ -int64_t(value & 1);
}

void PutText(QByteArray& out, const QString& text)
{
    const qsizetype length = text.size();
    const QChar* chars = text.constData();
    bool latin1 = true;
    for (qsizetype i = 0; i < length && latin1; ++i)
        latin1 = chars[i].unicode() < 0x100;
    out.append(char(latin1 ? kLatin1 : kUTF16));
    PutVarint(out, uint64_t(length));
    if (latin1)
    {
        const qsizetype start = out.size();
        out.resize(start + length);
        char* p = out.data() + start;
        for (qsizetype i = 0; i < length; ++i)
            p[i] = char(chars[i].unicode());
    }
    else
        out.append(reinterpret_cast<const char*>(chars), length * qsizetype(sizeof(QChar)));
}

bool Put(QByteArray& out, const QVariant& value, unsigned depth);

bool PutMap(QByteArray& out, const QVariantMap& map, unsigned depth,
            const std::function<bool(const QString&)>* keep = nullptr)
{
    out.append(char(kDictionary));
    qsizetype count = map.size();
    if (keep)
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            count -= (*keep)(it.key()) ? 0 : 1;
    PutVarint(out, uint64_t(count));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    {
        if (keep && !(*keep)(it.key()))
            continue;
        if (const std::optional<uint32_t> id = KeyTable::Get().Find(it.key()))
            PutVarint(out, uint64_t(*id) << 1);
        else
        {
            PutVarint(out, 1);
            PutText(out, it.key());
        }
        if (!Put(out, it.value(), depth + 1))
            return false;
    }
    return true;
}

bool Put(QByteArray& out, const QVariant& value, unsigned depth)
{
    if (depth >= kMaxNesting)
        return false;
    switch (value.typeId())
    {
    case QMetaType::Bool:
        out.append(char(*static_cast<const bool*>(value.constData()) ? kTrue : kFalse));
        return true;
    case QMetaType::LongLong:
        out.append(char(kInteger));
        PutVarint(out, ZigZag(*static_cast<const qlonglong*>(value.constData())));
        return true;
    case QMetaType::Double:
    {
        out.append(char(kReal));
        char bytes[sizeof(double)];
        std::memcpy(bytes, value.constData(), sizeof(double));
        out.append(bytes, sizeof(double));
        return true;
    }
    case QMetaType::QDateTime:
    {
        const QDateTime& date = *static_cast<const QDateTime*>(value.constData());
        // Other kinds of date would come back as UTC: they stay unpacked.
        if (!date.isValid() || date.timeSpec() != Qt::UTC)
            return false;
        out.append(char(kDate));
        PutVarint(out, ZigZag(date.toMSecsSinceEpoch()));
        return true;
    }
    case QMetaType::QByteArray:
    {
        const QByteArray& data = *static_cast<const QByteArray*>(value.constData());
        out.append(char(kData));
        PutVarint(out, uint64_t(data.size()));
        out.append(data);
        return true;
    }
    case QMetaType::QString:
        PutText(out, *static_cast<const QString*>(value.constData()));
        return true;
    case QMetaType::QVariantList:
    {
        const QVariantList& list = *static_cast<const QVariantList*>(value.constData());
        out.append(char(kArray));
        PutVarint(out, uint64_t(list.size()));
        for (const QVariant& item : list)
            if (!Put(out, item, depth + 1))
                return false;
        return true;
    }
    case QMetaType::QVariantMap:
        return PutMap(out, *static_cast<const QVariantMap*>(value.constData()), depth);
    default:
        if (value.typeId() == qMetaTypeId<PlistUID>())
        {
            out.append(char(kUID));
            PutVarint(out, value.value<PlistUID>().value);
            return true;
        }
        return false;
    }
}

class Cursor
{
public:
    explicit Cursor(const QByteArray& bytes)
        : mP(reinterpret_cast<const uint8_t*>(bytes.constData())), mEnd(mP + bytes.size())
    {
    }

    bool AtEnd() const { return mP >= mEnd; }
    uint8_t PeekTag() const { return *mP; }

    uint64_t Varint()
    {
        uint64_t value = 0;
        for (unsigned shift = 0; mP < mEnd; shift += 7)
        {
            const uint8_t byte = *mP++;
            value |= uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    }

    QVariant Value()
    {
        const uint8_t tag = *mP++;
        switch (tag)
        {
        case kFalse:
            return QVariant(false);
        case kTrue:
            return QVariant(true);
        case kInteger:
            return QVariant(qint64(UnZigZag(Varint())));
        case kReal:
        {
            double real;
            std::memcpy(&real, mP, sizeof real);
            mP += sizeof real;
            return QVariant(real);
        }
        case kDate:
            return QVariant(QDateTime::fromMSecsSinceEpoch(UnZigZag(Varint()), Qt::UTC));
        case kData:
        {
            const qsizetype length = qsizetype(Varint());
            QByteArray data(reinterpret_cast<const char*>(mP), length);
            mP += length;
            return QVariant(std::move(data));
        }
        case kLatin1:
        case kUTF16:
            --mP;
            return QVariant(Text());
        case kUID:
            return QVariant::fromValue(PlistUID{Varint()});
        case kArray:
        {
            const qsizetype count = qsizetype(Varint());
            QVariantList list(count);
            for (QVariant& item : list)
                item = Value();
            return QVariant(std::move(list));
        }
        case kDictionary:
        {
            std::map<QString, QVariant> map;
            for (uint64_t count = Varint(); count > 0; --count)
            {
                QString key = Key();
                map.emplace_hint(map.end(), std::move(key), Value());
            }
            return QVariant(QVariantMap(std::move(map)));
        }
        default:
            mP = mEnd;
            return QVariant();
        }
    }

    void Skip()
    {
        const uint8_t tag = *mP++;
        switch (tag)
        {
        case kInteger:
        case kDate:
        case kUID:
            Varint();
            return;
        case kReal:
            mP += sizeof(double);
            return;
        case kData:
        case kLatin1:
            mP += Varint();
            return;
        case kUTF16:
            mP += 2 * Varint();
            return;
        case kArray:
            for (uint64_t count = Varint(); count > 0; --count)
                Skip();
            return;
        case kDictionary:
            for (uint64_t count = Varint(); count > 0; --count)
            {
                if (Varint() & 1)
                    Skip();
                Skip();
            }
            return;
        default:
            return;
        }
    }

    QString Text()
    {
        const uint8_t tag = *mP++;
        const qsizetype length = qsizetype(Varint());
        if (tag == kLatin1)
        {
            QString text = QString::fromLatin1(reinterpret_cast<const char*>(mP), length);
            mP += length;
            return text;
        }
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), mP, size_t(length) * sizeof(QChar));
        mP += length * qsizetype(sizeof(QChar));
        return text;
    }

    QString Key()
    {
        const uint64_t reference = Varint();
        return (reference & 1) ? Text() : KeyTable::Get().At(uint32_t(reference >> 1));
    }

    // Whether the next key is `key`; moves past it.
    bool KeyIs(QStringView key)
    {
        const uint64_t reference = Varint();
        if (!(reference & 1))
            return KeyTable::Get().At(uint32_t(reference >> 1)) == key;
        return Text() == key;
    }

private:
    const uint8_t* mP;
    const uint8_t* mEnd;
};

} // namespace

std::optional<XPackedPlist> XPackedPlist::Pack(const QVariant& value)
{
    QByteArray bytes;
    if (!Put(bytes, value, 0))
        return std::nullopt;
    bytes.squeeze();
    return XPackedPlist(std::move(bytes));
}

std::optional<XPackedPlist> XPackedPlist::Pack(const QVariantMap& dictionary)
{
    QByteArray bytes;
    if (!PutMap(bytes, dictionary, 0))
        return std::nullopt;
    bytes.squeeze();
    return XPackedPlist(std::move(bytes));
}

std::optional<XPackedPlist> XPackedPlist::Pack(const QVariantMap& dictionary,
                                               const std::function<bool(const QString& key)>& keep)
{
    QByteArray bytes;
    // Most kept dictionaries fit: one allocation, then one shrink.
    bytes.reserve(256);
    if (!PutMap(bytes, dictionary, 0, &keep))
        return std::nullopt;
    bytes.squeeze();
    return XPackedPlist(std::move(bytes));
}

QVariant XPackedPlist::Unpack() const
{
    if (mBytes.isEmpty())
        return QVariant();
    return Cursor(mBytes).Value();
}

QVariantMap XPackedPlist::ToMap() const
{
    if (mBytes.isEmpty() || uint8_t(mBytes.front()) != kDictionary)
        return QVariantMap();
    return *static_cast<const QVariantMap*>(Cursor(mBytes).Value().constData());
}

QVariant XPackedPlist::Value(QStringView key) const
{
    if (mBytes.isEmpty() || uint8_t(mBytes.front()) != kDictionary)
        return QVariant();
    Cursor cursor(mBytes);
    cursor.Varint(); // the tag, as a one-byte varint
    for (uint64_t count = cursor.Varint(); count > 0; --count)
    {
        if (cursor.KeyIs(key))
            return cursor.Value();
        cursor.Skip();
    }
    return QVariant();
}

void XPackedPlist::ForEach(const std::function<void(const QString& key, const QVariant& value)>& block) const
{
    if (mBytes.isEmpty() || uint8_t(mBytes.front()) != kDictionary)
        return;
    Cursor cursor(mBytes);
    cursor.Varint();
    for (uint64_t count = cursor.Varint(); count > 0; --count)
    {
        const QString key = cursor.Key();
        block(key, cursor.Value());
    }
}
