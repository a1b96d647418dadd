#include "XCAF/XBinaryPropertyList.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>

#include "XCAF/XBinaryPlistEncoder.h"
#include "XCAF/XPropertyList.h"

namespace
{

// Milliseconds between the Unix epoch and the format's reference date (2001-01-01 UTC).
constexpr qint64 kReferenceDateMSecs = 978307200000LL;
// Containers nested deeper than this are refused: reading, writing, comparing and freeing are
// all recursive, and a hostile file could otherwise exhaust the stack.
constexpr unsigned kMaxNesting = 1024;

using namespace XBinaryPlistFormat;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

uint64_t ReadBigEndian(const uint8_t* p, unsigned size)
{
    switch (size)
    {
        case 1:
            return p[0];
        case 2:
            return qFromBigEndian<quint16>(p);
        case 4:
            return qFromBigEndian<quint32>(p);
        case 8:
            return qFromBigEndian<quint64>(p);
        default:
        {
            uint64_t value = 0;
            for (unsigned i = 0; i < size; ++i)
                value = (value << 8) | p[i];
            return value;
        }
    }
}

// Moves a container into `out`. Assigning it would copy it (this Qt takes containers into a
// variant by reference only): two atomic count changes per container, in a file of many.
template <typename T>
void MoveInto(QVariant* out, T&& value)
{
    *out = QVariant(QMetaType::fromType<T>());
    *static_cast<T*>(out->data()) = std::move(value);
}

bool HasHighBit(const uint8_t* p, size_t length)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return true;
    }
    for (; i < length; ++i)
        if (p[i] & 0x80)
            return true;
    return false;
}

// ---- Reading ----

// A large file can be read by several threads: the items of its first large array (a macro
// file's groups) are shared out among them in small runs, the calling thread being one of them,
// each with walking state of its own. The threads share only the file's bytes, the texts decoded
// before any container, and the count of values made, which bounds their work together as it
// bounds one reader's. Programs read with one thread: measured on a whole reload of 10,000
// macros, eight threads took more wall time than one (948 against 741 ms on a busy machine) and
// half as much CPU again (1,035 against 719 ms), faulting in the pages of every thread's
// containers.
struct ParallelReadSettings
{
    // An array is shared out when its items reach over at least this many objects (files are
    // written depth first, so the distance between the first and last item's references is
    // about the size of the array's contents).
    uint64_t minObjects = 65536;
    // Threads in all, the calling one included; 0 means one per processor, at most eight.
    unsigned threads = 1;
};

ParallelReadSettings& ParallelSettings()
{
    static ParallelReadSettings settings;
    return settings;
}

unsigned ParallelThreads()
{
    const unsigned asked = ParallelSettings().threads;
    if (asked != 0)
        return asked;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// What the threads of one shared-out array have in common.
struct SharedWork
{
    std::atomic<uint64_t> values{0};  // values made by every thread so far
    std::atomic<uint64_t> next{0};    // the next item to hand out
    std::atomic<bool> failed{false};  // a thread met a problem: the others stop soon
};

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

class Reader
{
public:
    Reader(const uint8_t* bytes, size_t length, bool parallel = true)
        : mBytes(bytes), mLength(length), mMayShareOut(parallel)
    {
    }

    // Hands the items of the root dictionary's array under `key` to `sink` as they are read.
    // They then come in order from this one thread: the array is never shared out.
    void StreamItems(const QString& key, XBinaryPropertyList::ItemSink* sink)
    {
        mStreamKey = key;
        mSink = sink;
        mMayShareOut = false;
    }

    std::optional<QVariant> Read(QString* error)
    {
        if (mLength < kHeaderSize + 2 + kTrailerSize || std::memcmp(mBytes, "bplist00", kHeaderSize) != 0)
            return Refuse(error, Malformed());
        const uint8_t* trailer = mBytes + mLength - kTrailerSize;
        mOffsetSize = trailer[6];
        mRefSize = trailer[7];
        mObjects = ReadBigEndian(trailer + 8, 8);
        const uint64_t top = ReadBigEndian(trailer + 16, 8);
        const uint64_t table = ReadBigEndian(trailer + 24, 8);
        const uint64_t tableEnd = mLength - kTrailerSize;
        if (mOffsetSize < 1 || mOffsetSize > 8 || mRefSize < 1 || mRefSize > 8 || mObjects == 0 || top >= mObjects ||
            table <= kHeaderSize || table >= tableEnd || mObjects > (tableEnd - table) / mOffsetSize)
            return Refuse(error, Malformed());
        mTable = mBytes + table;
        mEnd = table; // objects lie between the header and the offset table
        // Each reference makes one value in the result; a file of a few hundred bytes must not
        // describe billions of them.
        mMaxValues = 4 * uint64_t(mLength) + 65536;
        mMayShareOut = mMayShareOut && mObjects >= ParallelSettings().minObjects && ParallelThreads() > 1;
        if (!AllocateSlots())
            return Refuse(error, Malformed());
        DecodeLeavesFirst();

        QVariant root;
        if (!Value(top, 0, &root))
        {
            // Threads stop at whichever problem one of them meets first, and the file is then
            // read again by one thread, so that the message is the one an orderly walk meets
            // first (damaged files are rare, and the work is bounded as before).
            if (mSharedOutFailed)
                return Reader(mBytes, mLength, false).Read(error);
            return Refuse(error, mProblem);
        }
        return root;
    }

private:
    // A walker for one thread of a shared-out array: the same file, state of its own.
    Reader(const Reader& main, SharedWork* shared)
        : mBytes(main.mBytes),
          mLength(main.mLength),
          mTable(main.mTable),
          mEnd(main.mEnd),
          mObjects(main.mObjects),
          mOffsetSize(main.mOffsetSize),
          mRefSize(main.mRefSize),
          mMaxValues(main.mMaxValues),
          mMayShareOut(false),
          mShared(shared),
          mLeaves(&main)
    {
    }

    bool AllocateSlots()
    {
        // Zeroed pages from the system: a thread touches only the part its items use.
        mSlots.reset(static_cast<uint32_t*>(std::calloc(size_t(mObjects), sizeof(uint32_t))));
        return mSlots != nullptr;
    }

    // What is known of one object: not yet read, a container being read (a reference back to it
    // is a cycle), or a text or data already read, kept for every later reference. Containers
    // are read afresh at each reference: files share them rarely, and the value count bounds it.
    static constexpr uint32_t kUnread = 0;
    static constexpr uint32_t kBusy = 0xFFFFFFFF;
    // For a thread of a shared-out array: a key of the first pass it has used once.
    static constexpr uint32_t kUsedOnce = 0xFFFFFFFE;
    enum : uint32_t
    {
        kText = 0,
        kTextWithNUL = 1,
        kDataKind = 2,
    };
    static uint32_t SlotFor(size_t index, uint32_t kind) { return uint32_t(1 + (index << 2) + kind); }
    static size_t IndexOf(uint32_t slot) { return (slot - 1) >> 2; }
    static uint32_t KindOf(uint32_t slot) { return (slot - 1) & 3; }

    static QString Malformed() { return QStringLiteral("The property list is malformed or truncated."); }

    static std::optional<QVariant> Refuse(QString* error, const QString& problem)
    {
        SetError(error, problem);
        return std::nullopt;
    }

    bool Fail(const QString& problem)
    {
        if (mProblem.isEmpty())
            mProblem = problem;
        return false;
    }

    bool FailMalformed() { return Fail(Malformed()); }

    static QString TooRepetitive() { return QStringLiteral("The property list repeats its contents too often to be read."); }

    bool Count(uint64_t values)
    {
        mValues += values;
        if (!mShared)
        {
            if (mValues > mMaxValues)
                return Fail(TooRepetitive());
            return true;
        }
        // Threads add to the common count now and then, and look then whether another one has
        // stopped.
        constexpr uint64_t kBatch = 4096;
        if (mValues < kBatch)
            return true;
        return Flush();
    }

    bool Flush()
    {
        const uint64_t total = mShared->values.fetch_add(mValues, std::memory_order_relaxed) + mValues;
        mValues = 0;
        if (total > mMaxValues)
            return Fail(TooRepetitive());
        if (mShared->failed.load(std::memory_order_relaxed))
            return Fail(QStringLiteral("Stopped."));
        return true;
    }

    // The element count of the object at `offset` (low nibble, or an integer object after the
    // marker when the nibble is 0xF) and where its contents start.
    bool ReadCount(uint64_t offset, uint64_t* count, uint64_t* start) const
    {
        const uint8_t low = mBytes[offset] & 0x0F;
        if (low != 0x0F)
        {
            *count = low;
            *start = offset + 1;
            return true;
        }
        if (offset + 2 > mEnd)
            return false;
        const uint8_t marker = mBytes[offset + 1];
        if ((marker >> 4) != kInteger || (marker & 0x0F) > 3)
            return false;
        const unsigned size = 1u << (marker & 0x0F);
        if (offset + 2 + size > mEnd)
            return false;
        *count = ReadBigEndian(mBytes + offset + 2, size);
        *start = offset + 2 + size;
        return true;
    }

    // Whether `count` items of `unit` bytes fit between `start` and the offset table.
    bool Fits(uint64_t start, uint64_t count, uint64_t unit) const
    {
        return start <= mEnd && count <= (mEnd - start) / unit;
    }

    bool Value(uint64_t object, unsigned depth, QVariant* out)
    {
        if (object >= mObjects)
            return FailMalformed();
        if (mSlots[size_t(object)] == kBusy)
            return FailMalformed(); // a container inside itself
        if (const Reader* leaves = FindLeaf(object, false))
        {
            const uint32_t slot = leaves->mSlots[size_t(object)];
            if (KindOf(slot) == kDataKind)
                *out = leaves->mData[IndexOf(slot)];
            else
                *out = leaves->mTexts[IndexOf(slot)];
            return Count(1);
        }
        const uint64_t offset = ReadBigEndian(mTable + object * mOffsetSize, mOffsetSize);
        if (offset < kHeaderSize || offset >= mEnd)
            return FailMalformed();
        const uint8_t marker = mBytes[offset];
        const uint8_t low = marker & 0x0F;
        const uint8_t* p = mBytes + offset + 1;
        switch (marker >> 4)
        {
            case kSingleton:
                if (marker != kFalse && marker != kTrue)
                    return FailMalformed(); // null and fill have no value in the family
                *out = QVariant(marker == kTrue);
                return Count(1);
            case kInteger:
            {
                if (low > 4 || !Fits(offset + 1, 1u << low, 1))
                    return FailMalformed();
                if (low == 4)
                {
                    // 128 bits, written for unsigned values above the signed range: one integer
                    // kind keeps the low 64 bits when the high ones only extend them.
                    const uint64_t high = ReadBigEndian(p, 8);
                    const uint64_t value = ReadBigEndian(p + 8, 8);
                    if (high != 0 && high != ~uint64_t(0))
                        return Fail(QStringLiteral("The property list holds an integer too large to read."));
                    *out = QVariant(qint64(value));
                }
                else
                    *out = QVariant(qint64(ReadBigEndian(p, 1u << low)));
                return Count(1);
            }
            case kReal:
                if (low == 2 && Fits(offset + 1, 4, 1))
                    *out = QVariant(double(std::bit_cast<float>(qFromBigEndian<quint32>(p))));
                else if (low == 3 && Fits(offset + 1, 8, 1))
                    *out = QVariant(std::bit_cast<double>(qFromBigEndian<quint64>(p)));
                else
                    return FailMalformed();
                return Count(1);
            case kDate:
            {
                if (marker != kDateMarker || !Fits(offset + 1, 8, 1))
                    return FailMalformed();
                const double seconds = std::bit_cast<double>(qFromBigEndian<quint64>(p));
                const double msecs = std::round(seconds * 1000.0);
                // QDateTime holds some 292 million years either side of 1970.
                constexpr double kLimit = 9.0e18;
                if (!(msecs > -kLimit && msecs < kLimit))
                    return Fail(QStringLiteral("The property list holds a date out of range."));
                *out = QDateTime::fromMSecsSinceEpoch(qint64(msecs) + kReferenceDateMSecs, Qt::UTC);
                return Count(1);
            }
            case kData:
            case kASCII:
            case kUTF16:
            {
                if (mLeaves != this)
                    return FailMalformed(); // the first pass could not decode it
                if (!Leaf(object, offset, marker >> 4))
                    return false;
                const uint32_t kept = mSlots[size_t(object)];
                if (KindOf(kept) == kDataKind)
                    *out = mData[IndexOf(kept)];
                else
                    *out = mTexts[IndexOf(kept)];
                return Count(1);
            }
            case kUID:
                if (low > 7 || !Fits(offset + 1, low + 1u, 1))
                    return FailMalformed();
                *out = QVariant::fromValue(PlistUID{ReadBigEndian(p, low + 1u)});
                return Count(1);
            case kArray:
            case kSet:
            case kDictionary:
                return Container(object, offset, marker >> 4, depth, out);
            default:
                return FailMalformed();
        }
    }

    // Every text and data object, before any container: their buffers then lie together, apart
    // from the containers' nodes. A model loaded from the result keeps some of the texts (names,
    // UIDs) long after the containers are freed, and each one kept among the containers would
    // keep the allocator from handing back the whole page around it. An object that does not
    // decode is left for its first reference to report, as if this pass had not run.
    void DecodeLeavesFirst()
    {
        for (uint64_t object = 0; object < mObjects; ++object)
        {
            const uint64_t offset = ReadBigEndian(mTable + object * mOffsetSize, mOffsetSize);
            if (offset < kHeaderSize || offset >= mEnd)
                continue;
            const uint8_t kind = mBytes[offset] >> 4;
            if (kind != kASCII && kind != kUTF16 && kind != kData)
                continue;
            if (!Leaf(object, offset, kind))
                mProblem.clear();
        }
    }

    static QString TooDeep() { return QStringLiteral("The property list nests containers too deeply."); }

    // The reader whose slot for `object` holds its decoded text or data; null when it has none.
    // A thread of a shared-out array reads the first pass's values, and keeps a copy of its own
    // of a key it meets a second time: the threads would otherwise all count references on the
    // same few dozen keys, each change taking the counter's cache line from another processor.
    // Other texts are not copied: a copy the model keeps would lie among the thread's containers
    // and keep their pages from the system once the tree is freed.
    const Reader* FindLeaf(uint64_t object, bool isKey)
    {
        const uint32_t own = mSlots[size_t(object)];
        if (own != kUnread && own != kBusy && own != kUsedOnce)
            return this;
        if (mLeaves == this)
            return nullptr;
        const uint32_t first = mLeaves->mSlots[size_t(object)];
        if (first == kUnread || first == kBusy)
            return nullptr;
        if (!isKey)
            return mLeaves;
        if (own == kUnread)
        {
            mSlots[size_t(object)] = kUsedOnce;
            return mLeaves;
        }
        if (KindOf(first) == kDataKind)
            return mLeaves; // refused as a key
        const QString& text = mLeaves->mTexts[IndexOf(first)];
        mTexts.emplace_back(text.constData(), text.size());
        mSlots[size_t(object)] = SlotFor(mTexts.size() - 1, KindOf(first));
        return this;
    }

    // Texts and data: decoded once, kept for every later reference.
    bool Leaf(uint64_t object, uint64_t offset, uint8_t kind)
    {
        uint64_t count = 0, start = 0;
        if (!ReadCount(offset, &count, &start) || !Fits(start, count, kind == kUTF16 ? 2 : 1))
            return FailMalformed();
        const uint8_t* p = mBytes + start;
        const size_t index = kind == kData ? mData.size() : mTexts.size();
        if (index >= (size_t(1) << 29))
            return FailMalformed();
        if (kind == kData)
        {
            mData.emplace_back(reinterpret_cast<const char*>(p), qsizetype(count));
            mSlots[size_t(object)] = SlotFor(index, kDataKind);
            return true;
        }
        bool hasNUL;
        if (kind == kASCII)
        {
            const char* chars = reinterpret_cast<const char*>(p);
            hasNUL = std::memchr(p, 0, size_t(count)) != nullptr;
            // Other writers put only ASCII here; anything beyond it is read as UTF-8.
            mTexts.push_back(HasHighBit(p, size_t(count)) ? QString::fromUtf8(chars, qsizetype(count))
                                                          : QString::fromLatin1(chars, qsizetype(count)));
        }
        else
        {
            QString text(qsizetype(count), Qt::Uninitialized);
            qFromBigEndian<char16_t>(p, qsizetype(count), text.data());
            hasNUL = text.contains(QChar(u'\0'));
            mTexts.push_back(std::move(text));
        }
        mSlots[size_t(object)] = SlotFor(index, hasNUL ? kTextWithNUL : kText);
        return true;
    }

    bool Container(uint64_t object, uint64_t offset, uint8_t kind, unsigned depth, QVariant* out)
    {
        if (depth >= kMaxNesting)
            return Fail(TooDeep());
        uint64_t count = 0, start = 0;
        const uint64_t refsPerItem = kind == kDictionary ? 2 : 1;
        if (!ReadCount(offset, &count, &start) || count > mLength || !Fits(start, count * refsPerItem, mRefSize))
            return FailMalformed();
        mSlots[size_t(object)] = kBusy;
        if (!Count(1))
            return false;
        // Only the key's own value streams, not a container inside it; a key of another kind
        // streams nothing.
        const bool stream = std::exchange(mStreamNext, false) && kind != kDictionary;
        if (stream ? !StreamedItems(start, count, depth + 1, out) : !ContainerItems(start, count, kind, depth, out))
            return false;
        mSlots[size_t(object)] = kUnread;
        return true;
    }

    bool ContainerItems(uint64_t start, uint64_t count, uint8_t kind, unsigned depth, QVariant* out)
    {
        const uint8_t* refs = mBytes + start;
        if (kind == kDictionary)
        {
            // An empty dictionary or array is left without storage: a file has many of them,
            // and each allocation is also a free when the tree goes.
            if (count == 0)
            {
                *out = QVariantMap();
                return true;
            }
            // Files list a dictionary's keys in order, so each entry normally goes at the map's
            // end (one comparison); where a key repeats, the first one stays.
            std::map<QString, QVariant> map;
            QString key;
            QVariant item;
            for (uint64_t i = 0; i < count; ++i)
            {
                if (!Key(ReadBigEndian(refs + i * mRefSize, mRefSize), &key))
                    return false;
                // The first such key only: a repeated key's first value is the one kept.
                mStreamNext = mSink && !mStreamTried && depth == 0 && key == mStreamKey;
                mStreamTried = mStreamTried || mStreamNext;
                const bool read = Value(ReadBigEndian(refs + (count + i) * mRefSize, mRefSize), depth + 1, &item);
                mStreamNext = false;
                if (!read)
                    return false;
                map.emplace_hint(map.end(), std::move(key), std::move(item));
            }
            MoveInto(out, QVariantMap(std::move(map)));
        }
        else if (count == 0)
            *out = QVariantList();
        else
        {
            QVariantList list(static_cast<qsizetype>(count));
            QVariant* items = list.data();
            const bool read = WorthSharingOut(refs, count) ? ShareOut(refs, count, depth + 1, items)
                                                           : Items(refs, 0, count, depth + 1, items);
            if (!read)
                return false;
            MoveInto(out, std::move(list));
        }
        return true;
    }

    bool StreamedItems(uint64_t start, uint64_t count, unsigned depth, QVariant* out)
    {
        mSink->Begin();
        const uint8_t* refs = mBytes + start;
        for (uint64_t i = 0; i < count; ++i)
        {
            QVariant item;
            mItem = uint32_t(std::min<uint64_t>(i + 1, kLastItem));
            if (!Value(ReadBigEndian(refs + i * mRefSize, mRefSize), depth, &item))
                return false;
            mSink->Item(std::move(item));
        }
        mItem = kLastItem;
        *out = QVariantList();
        return true;
    }

    // The key at `index` for the item being streamed. A key an earlier item used gets a copy of
    // its own for this item: the other thread reads the earlier items meanwhile, and every entry
    // here changes the key's reference count, which shares a cache line with the characters that
    // thread compares (with one copy of each key, a whole reload of 10,000 macros took a quarter
    // longer). Values keep one copy: the model keeps many of them, and a copy made among an
    // item's containers would keep that page resident after the tree is freed (copying values
    // too gained another tenth of the time and kept 60 MB more of the freed tree resident).
    const QString& ItemKey(size_t index)
    {
        if (mTextItem.size() < mTexts.size())
        {
            mTextItem.resize(mTexts.size(), 0);
            mTextCopy.resize(mTexts.size(), 0);
        }
        uint32_t& used = mTextItem[index];
        if (used == mItem)
            return mTexts[mTextCopy[index]];
        if (used == 0)
        {
            used = mItem;
            mTextCopy[index] = uint32_t(index);
            return mTexts[index];
        }
        used = mItem;
        QString copy(mTexts[index].constData(), mTexts[index].size());
        mTexts.push_back(std::move(copy));
        mTextCopy[index] = uint32_t(mTexts.size() - 1);
        return mTexts.back();
    }

    bool Items(const uint8_t* refs, uint64_t from, uint64_t to, unsigned depth, QVariant* items)
    {
        for (uint64_t i = from; i < to; ++i)
        {
            if (!Value(ReadBigEndian(refs + i * mRefSize, mRefSize), depth, &items[i]))
                return false;
        }
        return true;
    }

    bool WorthSharingOut(const uint8_t* refs, uint64_t count) const
    {
        if (!mMayShareOut || count < 2)
            return false;
        uint64_t low = std::numeric_limits<uint64_t>::max(), high = 0;
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint64_t ref = ReadBigEndian(refs + i * mRefSize, mRefSize);
            low = std::min(low, ref);
            high = std::max(high, ref);
        }
        return high - low >= ParallelSettings().minObjects;
    }

    // Reads the items with every thread; only the first array large enough is shared out.
    bool ShareOut(const uint8_t* refs, uint64_t count, unsigned depth, QVariant* items)
    {
        mMayShareOut = false;
        SharedWork shared;
        shared.values.store(mValues, std::memory_order_relaxed);
        const unsigned threads = unsigned(std::min<uint64_t>(ParallelThreads(), count));
        // Runs small enough that the threads end together, large enough to be few.
        const uint64_t run = std::max<uint64_t>(1, count / (uint64_t(threads) * 8));
        const auto work = [&]
        {
            // A thread does not know which containers are open above the array; an item that
            // holds one of them is still refused, since reading it leads back to the item.
            Reader walker(*this, &shared);
            bool ok = walker.AllocateSlots();
            while (ok && !shared.failed.load(std::memory_order_relaxed))
            {
                const uint64_t from = shared.next.fetch_add(run, std::memory_order_relaxed);
                if (from >= count)
                    break;
                ok = walker.Items(refs, from, std::min(count, from + run), depth, items);
            }
            if (ok)
                ok = walker.Flush();
            if (!ok)
                shared.failed.store(true, std::memory_order_relaxed);
        };
        std::vector<std::thread> helpers;
        helpers.reserve(threads - 1);
        try
        {
            for (unsigned i = 1; i < threads; ++i)
                helpers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            // No more threads to be had: those started and this one share the items.
        }
        work();
        for (std::thread& helper : helpers)
            helper.join();
        mValues = shared.values.load(std::memory_order_relaxed);
        if (shared.failed.load(std::memory_order_relaxed))
        {
            mSharedOutFailed = true;
            return Fail(QStringLiteral("Stopped."));
        }
        return true;
    }

    // The text of a dictionary key: a string without NUL characters.
    bool Key(uint64_t object, QString* key)
    {
        if (object >= mObjects)
            return FailMalformed();
        const Reader* leaves = FindLeaf(object, true);
        if (!leaves)
        {
            if (mLeaves != this || mSlots[size_t(object)] == kBusy)
                return FailMalformed(); // not a text, or one the first pass could not decode
            const uint64_t offset = ReadBigEndian(mTable + object * mOffsetSize, mOffsetSize);
            if (offset < kHeaderSize || offset >= mEnd)
                return FailMalformed();
            const uint8_t kind = mBytes[offset] >> 4;
            if (kind != kASCII && kind != kUTF16)
                return FailMalformed();
            if (!Leaf(object, offset, kind))
                return false;
            leaves = this;
        }
        const uint32_t slot = leaves->mSlots[size_t(object)];
        if (KindOf(slot) == kDataKind)
            return FailMalformed();
        if (KindOf(slot) == kTextWithNUL)
            return Fail(QStringLiteral("The property list is malformed: a dictionary key contains a NUL character."));
        *key = mItem != 0 ? ItemKey(IndexOf(slot)) : leaves->mTexts[IndexOf(slot)];
        return true;
    }

    const uint8_t* mBytes;
    size_t mLength;
    const uint8_t* mTable = nullptr;
    uint64_t mEnd = 0;
    uint64_t mObjects = 0;
    unsigned mOffsetSize = 0;
    unsigned mRefSize = 0;
    uint64_t mValues = 0;
    uint64_t mMaxValues = 0;
    bool mMayShareOut = false;
    bool mSharedOutFailed = false;
    SharedWork* mShared = nullptr;
    // Where texts and data are found: decoded once, before any container, by the reader that
    // started; the threads of a shared-out array read them there and keep only their own
    // containers' state.
    const Reader* mLeaves = this;
    std::unique_ptr<uint32_t[], FreeDeleter> mSlots;
    std::vector<QString> mTexts;
    std::vector<QByteArray> mData;
    QString mProblem;
    QString mStreamKey;
    XBinaryPropertyList::ItemSink* mSink = nullptr;
    bool mStreamTried = false;
    bool mStreamNext = false; // the value being read is the one whose items stream
    // While streaming, the item being read (from 1; 0 before the array), and for each text the
    // item that last used it as a key and the copy it used (see ItemKey).
    static constexpr uint32_t kLastItem = 0xFFFFFFFF;
    uint32_t mItem = 0;
    std::vector<uint32_t> mTextItem;
    std::vector<uint32_t> mTextCopy;
};

// ---- Writing ----

// Walks a value of the family and hands each object to the encoder, which holds the format.
class Writer
{
public:
    // `shareFrom`: data objects of at least that many bytes are not copied into the output but
    // handed out as pieces of their own (0: everything is copied, one piece).
    explicit Writer(QString* error, qsizetype shareFrom = 0) : mError(error), mEncoder(mOut)
    {
        mEncoder.ShareDataFrom(size_t(std::max<qsizetype>(0, shareFrom)));
    }

    std::optional<QByteArray> Write(const QVariant& value)
    {
        if (!WriteOut(value))
            return std::nullopt;
        return std::move(mOut);
    }

    // The bytes of Write, in the order they are to be sent: joined, they are Write's bytes.
    std::optional<std::vector<QByteArray>> WritePieces(const QVariant& value)
    {
        if (!WriteOut(value))
            return std::nullopt;
        std::vector<QByteArray> written = mEncoder.TakePieces();
        std::vector<QByteArray> pieces;
        pieces.reserve(written.size() + mShared.size() + 1);
        for (size_t i = 0; i < written.size(); ++i)
        {
            pieces.push_back(std::move(written[i]));
            pieces.push_back(std::move(mShared[i]));
        }
        pieces.push_back(std::move(mOut));
        return pieces;
    }

private:
    bool WriteOut(const QVariant& value)
    {
        uint32_t top = 0;
        if (!Add(value, 0, &top))
        {
            SetError(mError, mProblem);
            return false;
        }
        mEncoder.Finish(top);
        return true;
    }

    bool Fail(const QString& problem)
    {
        if (mProblem.isEmpty())
            mProblem = problem;
        return false;
    }

    // An array of the items of `list`, each added by `addItem`.
    template <typename List, typename AddItem>
    bool AddArray(const List& list, unsigned depth, uint32_t* id, AddItem addItem)
    {
        if (depth >= kMaxNesting)
            return Fail(QStringLiteral("The property list nests containers too deeply."));
        const uint32_t count = uint32_t(list.size());
        const auto array = mEncoder.OpenArray(count);
        *id = array.id;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t child = 0;
            if (!addItem(list[i], &child))
                return false;
            mEncoder.SetReference(array, i, child);
        }
        mEncoder.CloseArray(array);
        return true;
    }

    bool Add(const QVariant& value, unsigned depth, uint32_t* id)
    {
        const int type = value.typeId();
        switch (type)
        {
            case QMetaType::QVariantMap:
            {
                if (depth >= kMaxNesting)
                    return Fail(QStringLiteral("The property list nests containers too deeply."));
                const auto& map = *static_cast<const QVariantMap*>(value.constData());
                const uint32_t count = uint32_t(map.size());
                const auto dictionary = mEncoder.OpenDictionary(count);
                *id = dictionary.id;
                uint32_t i = 0;
                for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++i)
                {
                    uint32_t child = 0;
                    if (!Text(it.key(), &child))
                        return false;
                    mEncoder.SetReference(dictionary, i, child);
                    if (!Add(it.value(), depth + 1, &child))
                        return false;
                    mEncoder.SetReference(dictionary, count + i, child);
                }
                mEncoder.CloseDictionary(dictionary);
                return true;
            }
            case QMetaType::QVariantList:
                return AddArray(*static_cast<const QVariantList*>(value.constData()), depth, id,
                                [&](const QVariant& item, uint32_t* child) { return Add(item, depth + 1, child); });
            case QMetaType::QStringList:
                return AddArray(*static_cast<const QStringList*>(value.constData()), depth, id,
                                [&](const QString& item, uint32_t* child) { return Text(item, child); });
            case QMetaType::QString:
                return Text(*static_cast<const QString*>(value.constData()), id);
            case QMetaType::Bool:
                *id = mEncoder.Boolean(*static_cast<const bool*>(value.constData()));
                return true;
            case QMetaType::Double:
            case QMetaType::Float:
                *id = mEncoder.Real(*PlistReal(value));
                return true;
            case QMetaType::QByteArray:
            {
                const auto& bytes = *static_cast<const QByteArray*>(value.constData());
                bool shared = false;
                *id = mEncoder.Data(
                    bytes.constData(), size_t(bytes.size()),
                    [](const char* data, size_t size) { return qHashBits(data, size, 0x9E3779B9u); }, &shared);
                if (shared)
                    mShared.push_back(bytes);
                return true;
            }
            case QMetaType::QDateTime:
                return Date(*static_cast<const QDateTime*>(value.constData()), id);
            default:
                break;
        }
        if (const std::optional<qint64> integer = PlistInteger(value))
        {
            *id = mEncoder.Integer(*integer);
            return true;
        }
        if (PlistIsUID(value))
        {
            *id = mEncoder.UID(static_cast<const PlistUID*>(value.constData())->value);
            return true;
        }
        if (!value.isValid())
            return Fail(QStringLiteral("A property list cannot hold a missing value."));
        if (type == QMetaType::Nullptr)
            return Fail(QStringLiteral("A property list cannot hold the null marker."));
        return Fail(QStringLiteral("A property list cannot hold a value of type %1.")
                        .arg(QString::fromUtf8(value.metaType().name())));
    }

    // Only for texts stored in the value being written: a freed temporary could return as another text.
    bool Text(const QString& text, uint32_t* id)
    {
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        const size_t size = size_t(text.size());
        // Keys are a few dozen texts, each shared by every dictionary that holds it: the same
        // characters at the same place are the same text (the value is not changed while it is
        // written), found here without hashing them or reaching into the large index.
        const uintptr_t at = reinterpret_cast<uintptr_t>(chars);
        SeenText& seen = mSeenTexts[((at >> 3) ^ (at >> 15)) & (kSeenTexts - 1)];
        if (seen.chars == chars && seen.size == size && chars)
        {
            *id = seen.id;
            return true;
        }
        if (!mEncoder.Text(qHashBits(chars, size * sizeof(char16_t), 0x9E3779B9u), chars, size, id))
            return Fail(QStringLiteral("A property-list text cannot contain a NUL character."));
        seen = SeenText{chars, size, *id};
        return true;
    }

    bool Date(const QDateTime& date, uint32_t* id)
    {
        if (!date.isValid())
            return Fail(QStringLiteral("A property list cannot hold an invalid date."));
        qint64 since = 0;
        double seconds;
        if (__builtin_sub_overflow(date.toMSecsSinceEpoch(), kReferenceDateMSecs, &since))
            seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - double(kReferenceDateMSecs) / 1000.0;
        else
            seconds = double(since) / 1000.0;
        *id = mEncoder.Date(seconds);
        return true;
    }

    QString* mError;
    QString mProblem;
    QByteArray mOut;
    XBinaryPlistEncoder<QByteArray> mEncoder;
    std::vector<QByteArray> mShared; // the data the encoder left out, in order: each shares the value's buffer

    // The texts last met, by where their characters are.
    struct SeenText
    {
        const char16_t* chars = nullptr;
        size_t size = 0;
        uint32_t id = 0;
    };
    static constexpr size_t kSeenTexts = 1024;
    std::vector<SeenText> mSeenTexts = std::vector<SeenText>(kSeenTexts);
};

} // namespace

bool XBinaryPropertyList::LooksBinary(const QByteArray& data)
{
    return data.startsWith("bplist");
}

QVResult<QVariant> XBinaryPropertyList::Read(const QByteArray& data)
{
    QString error;
    std::optional<QVariant> value =
        Reader(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())).Read(&error);
    if (!value)
        return QVFailure(error);
    return std::move(*value);
}

QVResult<QVariant> XBinaryPropertyList::Read(const QByteArray& data, const QString& key, ItemSink& sink)
{
    QString error;
    Reader reader(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    reader.StreamItems(key, &sink);
    std::optional<QVariant> value = reader.Read(&error);
    if (!value)
        return QVFailure(error);
    return std::move(*value);
}

void XBinaryPropertyList::SetParallelReadForTesting(uint64_t minObjects, unsigned threads)
{
    ParallelSettings() = ParallelReadSettings{minObjects, threads};
}

void XBinaryPropertyList::ResetParallelReadForTesting()
{
    ParallelSettings() = ParallelReadSettings();
}

QVResult<QByteArray> XBinaryPropertyList::Write(const QVariant& value)
{
    QString error;
    std::optional<QByteArray> bytes = Writer(&error).Write(value);
    if (!bytes)
        return QVFailure(error);
    return std::move(*bytes);
}

QVResult<std::vector<QByteArray>> XBinaryPropertyList::WritePieces(const QVariant& value, qsizetype shareFrom)
{
    QString error;
    std::optional<std::vector<QByteArray>> pieces = Writer(&error, std::max<qsizetype>(1, shareFrom)).WritePieces(value);
    if (!pieces)
        return QVFailure(error);
    return std::move(*pieces);
}
