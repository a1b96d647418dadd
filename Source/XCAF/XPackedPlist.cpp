#include "XCAF/XPackedPlist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// The key's slot in the shared table. A parsed tree holds one QString per distinct key, so
// each thread remembers its recent keys by their character buffer: a hit costs a pointer
// comparison instead of a hash and a lock. A remembered key holds a reference to its buffer,
// which therefore cannot be freed and reused for another text meanwhile; keys without a
// buffer of their own (literals, raw data) always take the table's path.
std::optional<uint32_t> KeyID(const QString& key)
{
    struct Recent
    {
        QString key;
        uint32_t id = 0;
    };
    constexpr size_t kRecent = 256;
    // Made on a thread's first key: thread-local storage itself is cleared in every thread.
    thread_local std::unique_ptr<std::array<Recent, kRecent>> recent;
    if (!recent)
        recent = std::make_unique<std::array<Recent, kRecent>>();

    const bool owned = key.data_ptr().isMutable();
    Recent& slot = (*recent)[(quintptr(key.constData()) >> 4) % kRecent];
    if (owned && slot.key.constData() == key.constData() && slot.key.size() == key.size())
        return slot.id;
    const std::optional<uint32_t> id = KeyTable::Get().Find(key);
    if (id && owned)
        slot = Recent{key, *id};
    return id;
}

uint64_t ZigZag(int64_t value)
{
    return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}

int64_t UnZigZag(uint64_t value)
{
    return int64_t(value >> 1) ^ -int64_t(value & 1);
}

// Packs into a per-thread buffer that keeps its room from one value to the next, so a value
// costs one allocation: its exact copy.
class Writer
{
public:
    Writer() : mOut(Buffer()) { mOut.clear(); }
    ~Writer()
    {
        // A rare large value should not keep its room for good.
        if (mOut.capacity() > kKeptRoom)
            std::string().swap(mOut);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    QByteArray Bytes() const { return QByteArray(mOut.data(), qsizetype(mOut.size())); }

    bool Put(const QVariant& value, unsigned depth);
    // `omit(slot, key)` says which entries to leave out.
    template <typename Omit> bool PutMap(const QVariantMap& map, unsigned depth, const Omit& omit);

private:
    static constexpr size_t kKeptRoom = 64 * 1024;

    static std::string& Buffer()
    {
        thread_local std::string buffer;
        return buffer;
    }

    void Tag(uint8_t tag) { mOut.push_back(char(tag)); }

    void Varint(uint64_t value)
    {
        while (value >= 0x80)
        {
            mOut.push_back(char(uint8_t(value) | 0x80));
            value >>= 7;
        }
        mOut.push_back(char(value));
    }

    void Text(const QString& text)
    {
        const qsizetype length = text.size();
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        // Most texts are Latin-1: written as such in one pass, and rewritten when they are not.
        const size_t tag = mOut.size();
        Tag(kLatin1);
        Varint(uint64_t(length));
        const size_t start = mOut.size();
        mOut.resize(start + size_t(length));
        if (ToLatin1(chars, length, mOut.data() + start))
            return;
        mOut[tag] = char(kUTF16);
        mOut.resize(start);
        mOut.append(reinterpret_cast<const char*>(chars), size_t(length) * sizeof(char16_t));
    }

    // Four code units at a time; false when some code unit is above Latin-1.
    static bool ToLatin1(const char16_t* chars, qsizetype length, char* out)
    {
        uint64_t high = 0;
        qsizetype i = 0;
        for (; i + 4 <= length; i += 4)
        {
            uint64_t four;
            std::memcpy(&four, chars + i, sizeof four);
            high |= four;
            static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "code units are gathered from their low bytes");
            const uint32_t bytes = uint32_t((four & 0xFF) | ((four >> 8) & 0xFF00) |
                                            ((four >> 16) & 0xFF0000) | ((four >> 24) & 0xFF000000));
            std::memcpy(out + i, &bytes, sizeof bytes);
        }
        for (; i < length; ++i)
        {
            high |= chars[i];
            out[i] = char(chars[i]);
        }
        return (high & 0xFF00FF00FF00FF00ULL) == 0;
    }

    std::string& mOut;
};

template <typename Omit> bool Writer::PutMap(const QVariantMap& map, unsigned depth, const Omit& omit)
{
    // Each key's slot is looked up once, for the count and for the entry.
    constexpr uint32_t kNoSlot = kMaxKeys;
    constexpr uint32_t kOmitted = kMaxKeys + 1;
    constexpr qsizetype kOnStack = 64;
    uint32_t onStack[kOnStack];
    std::vector<uint32_t> onHeap;
    uint32_t* keySlots = onStack;
    if (map.size() > kOnStack)
    {
        onHeap.resize(size_t(map.size()));
        keySlots = onHeap.data();
    }
    qsizetype count = 0;
    qsizetype index = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++index)
    {
        const std::optional<uint32_t> id = KeyID(it.key());
        if (omit(id, it.key()))
            keySlots[index] = kOmitted;
        else
        {
            keySlots[index] = id.value_or(kNoSlot);
            ++count;
        }
    }
    Tag(kDictionary);
    Varint(uint64_t(count));
    index = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++index)
    {
        if (keySlots[index] == kOmitted)
            continue;
        if (keySlots[index] != kNoSlot)
            Varint(uint64_t(keySlots[index]) << 1);
        else
        {
            Varint(1);
            Text(it.key());
        }
        if (!Put(it.value(), depth + 1))
            return false;
    }
    return true;
}

bool Writer::Put(const QVariant& value, unsigned depth)
{
    if (depth >= kMaxNesting)
        return false;
    switch (value.typeId())
    {
    case QMetaType::Bool:
        Tag(*static_cast<const bool*>(value.constData()) ? kTrue : kFalse);
        return true;
    case QMetaType::LongLong:
        Tag(kInteger);
        Varint(ZigZag(*static_cast<const qlonglong*>(value.constData())));
        return true;
    case QMetaType::Double:
        Tag(kReal);
        mOut.append(static_cast<const char*>(value.constData()), sizeof(double));
        return true;
    case QMetaType::QDateTime:
    {
        const QDateTime& date = *static_cast<const QDateTime*>(value.constData());
        // Other kinds of date would come back as UTC: they stay unpacked.
        if (!date.isValid() || date.timeSpec() != Qt::UTC)
            return false;
        Tag(kDate);
        Varint(ZigZag(date.toMSecsSinceEpoch()));
        return true;
    }
    case QMetaType::QByteArray:
    {
        const QByteArray& data = *static_cast<const QByteArray*>(value.constData());
        Tag(kData);
        Varint(uint64_t(data.size()));
        mOut.append(data.constData(), size_t(data.size()));
        return true;
    }
    case QMetaType::QString:
        Text(*static_cast<const QString*>(value.constData()));
        return true;
    case QMetaType::QVariantList:
    {
        const QVariantList& list = *static_cast<const QVariantList*>(value.constData());
        Tag(kArray);
        Varint(uint64_t(list.size()));
        for (const QVariant& item : list)
            if (!Put(item, depth + 1))
                return false;
        return true;
    }
    case QMetaType::QVariantMap:
        return PutMap(*static_cast<const QVariantMap*>(value.constData()), depth,
                      [](std::optional<uint32_t>, const QString&) { return false; });
    default:
        if (value.typeId() == qMetaTypeId<PlistUID>())
        {
            Tag(kUID);
            Varint(value.value<PlistUID>().value);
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

XPackedPlist::KeySet::KeySet(std::initializer_list<QString> keys)
{
    for (const QString& key : keys)
        Insert(key);
}

void XPackedPlist::KeySet::Insert(const QString& key)
{
    if (Contains(key))
        return;
    const std::optional<uint32_t> id = KeyTable::Get().Find(key);
    if (!id)
    {
        mOthers.push_back(key);
        return;
    }
    if (mIDs.size() <= *id / 64)
        mIDs.resize(*id / 64 + 1);
    mIDs[*id / 64] |= uint64_t(1) << (*id % 64);
}

bool XPackedPlist::KeySet::Contains(const QString& key) const
{
    return ContainsID(KeyID(key), key);
}

bool XPackedPlist::KeySet::ContainsID(std::optional<uint32_t> id, const QString& key) const
{
    // A key the table holds can equal only a key that has the same slot; a key it could not
    // take is none of the keys it holds.
    if (id)
        return *id / 64 < mIDs.size() && (mIDs[*id / 64] >> (*id % 64)) & 1;
    return std::find(mOthers.begin(), mOthers.end(), key) != mOthers.end();
}

std::optional<XPackedPlist> XPackedPlist::Pack(const QVariant& value)
{
    Writer writer;
    if (!writer.Put(value, 0))
        return std::nullopt;
    return XPackedPlist(writer.Bytes());
}

std::optional<XPackedPlist> XPackedPlist::Pack(const QVariantMap& dictionary, const KeySet& omitted)
{
    Writer writer;
    const auto omit = [&](std::optional<uint32_t> id, const QString& key)
    { return omitted.ContainsID(id, key); };
    if (!writer.PutMap(dictionary, 0, omit))
        return std::nullopt;
    return XPackedPlist(writer.Bytes());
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
