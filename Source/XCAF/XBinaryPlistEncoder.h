// The encoding rules of binary property lists (bplist00), in plain C++ so that programs
// without Qt (the compile filter) write the very bytes XBinaryPropertyList writes: that writer
// walks Qt values and hands each object to this encoder, which lays out the header, the objects
// (each distinct text, number, date, data and UID once), the containers, the offset table and
// the trailer.
//
// Scalars are written as they are first met; containers, whose references need the final
// object count for their width, are written by Finish after everything else, in the order they
// were closed.
//
// `Buffer` is a movable byte string with size(), capacity(), reserve(), resize(), data() and
// push_back(char) (QByteArray, std::string). Texts and data are indexed by the views passed in,
// which must outlive the encoder; their hash is the caller's (any hash gives the same bytes).
//
// The output can also be made as pieces, so that large data is sent from the caller's own
// buffers instead of being copied (ShareDataFrom): the bytes are the same either way.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace XBinaryPlistFormat
{
static_assert(std::endian::native == std::endian::little, "PutBigEndian swaps bytes");

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;

// Object markers (high nibble; the low one holds a size or a count).
enum : uint8_t
{
    kSingleton = 0x0,
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kASCII = 0x5,
    kUTF16 = 0x6,
    kUID = 0x8,
    kArray = 0xA,
    kSet = 0xC,
    kDictionary = 0xD,
};
constexpr uint8_t kFalse = 0x08;
constexpr uint8_t kTrue = 0x09;
constexpr uint8_t kDateMarker = 0x33;

// The fewest of 1, 2, 4 or 8 bytes that hold `value`.
inline unsigned BytesFor(uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

// `size` is 1, 2, 4 or 8.
inline void PutBigEndian(char* out, uint64_t value, unsigned size)
{
    switch (size)
    {
        case 1:
            out[0] = char(value);
            break;
        case 2:
        {
            const uint16_t big = __builtin_bswap16(uint16_t(value));
            std::memcpy(out, &big, 2);
            break;
        }
        case 4:
        {
            const uint32_t big = __builtin_bswap32(uint32_t(value));
            std::memcpy(out, &big, 4);
            break;
        }
        default:
        {
            const uint64_t big = __builtin_bswap64(value);
            std::memcpy(out, &big, 8);
            break;
        }
    }
}

// Finds the object already written for a text or data (each distinct one is stored once).
// Open addressing over views into the value being written, which outlives the index.
template <typename Char>
class ViewIndex
{
public:
    ViewIndex() : mSlots(1024) {}

    // The id stored for `view`, or stores `id` for it and returns kNone.
    uint32_t FindOrAdd(size_t hash, const Char* data, size_t size, uint32_t id)
    {
        if (size > UINT32_MAX)
            return kNone; // not indexed: stored anew each time it is met
        size_t mask = mSlots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            Slot& slot = mSlots[i];
            if (slot.id == kNone)
            {
                slot = Slot{hash, data, uint32_t(size), id};
                if (++mUsed * 2 > mSlots.size())
                    Grow();
                return kNone;
            }
            if (slot.hash == hash && slot.size == size &&
                (slot.data == data || std::memcmp(slot.data, data, size * sizeof(Char)) == 0))
                return slot.id;
        }
    }

    static constexpr uint32_t kNone = 0xFFFFFFFF;

private:
    // Large tables are mostly cache misses: a slot is kept to 24 bytes.
    struct Slot
    {
        size_t hash = 0;
        const Char* data = nullptr;
        uint32_t size = 0;
        uint32_t id = kNone;
    };

    void Grow()
    {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        const size_t mask = mSlots.size() - 1;
        for (const Slot& slot : old)
        {
            if (slot.id == kNone)
                continue;
            size_t i = slot.hash & mask;
            while (mSlots[i].id != kNone)
                i = (i + 1) & mask;
            mSlots[i] = slot;
        }
    }

    std::vector<Slot> mSlots;
    size_t mUsed = 0;
};

// The same for large data, found by size first: most large data has a size of its own and is
// then never read through for a hash (a picture of some megabytes would be, only to be stored).
// Data of one size are told apart by hash, each hashed at most once, and then compared.
class LargeDataIndex
{
public:
    static constexpr size_t kFrom = 64 * 1024;

    // As ViewIndex::FindOrAdd; `hashOf(data, size)` gives a hash when one is needed.
    template <typename HashOf>
    uint32_t FindOrAdd(const char* data, size_t size, uint32_t id, HashOf& hashOf)
    {
        std::vector<Entry>& same = mBySize[size];
        std::optional<size_t> hash;
        for (Entry& entry : same)
        {
            if (entry.data == data)
                return entry.id;
            if (!hash)
                hash = hashOf(data, size);
            if (!entry.hash)
                entry.hash = hashOf(entry.data, size);
            if (*entry.hash == *hash && std::memcmp(entry.data, data, size) == 0)
                return entry.id;
        }
        same.push_back(Entry{data, id, hash});
        return ViewIndex<char>::kNone;
    }

private:
    struct Entry
    {
        const char* data;
        uint32_t id;
        std::optional<size_t> hash;
    };

    std::map<size_t, std::vector<Entry>> mBySize;
};

// The same for numbers, dates and UIDs: a kind and 64 bits.
class NumberIndex
{
public:
    NumberIndex() : mSlots(1024) {}

    uint32_t FindOrAdd(uint8_t kind, uint64_t bits, uint32_t id)
    {
        const size_t mask = mSlots.size() - 1;
        for (size_t i = Hash(kind, bits) & mask;; i = (i + 1) & mask)
        {
            Slot& slot = mSlots[i];
            if (slot.id == kNone)
            {
                slot = Slot{bits, id, kind};
                if (++mUsed * 2 > mSlots.size())
                    Grow();
                return kNone;
            }
            if (slot.bits == bits && slot.kind == kind)
                return slot.id;
        }
    }

    static constexpr uint32_t kNone = 0xFFFFFFFF;

private:
    // 16 bytes a slot: the hash is worked out again when the table grows.
    struct Slot
    {
        uint64_t bits = 0;
        uint32_t id = kNone;
        uint8_t kind = 0;
    };

    static size_t Hash(uint8_t kind, uint64_t bits)
    {
        uint64_t hash = (bits ^ (uint64_t(kind) << 56)) * 0x9E3779B97F4A7C15ULL;
        hash ^= hash >> 29;
        return size_t(hash);
    }

    void Grow()
    {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        const size_t mask = mSlots.size() - 1;
        for (const Slot& slot : old)
        {
            if (slot.id == kNone)
                continue;
            size_t i = Hash(slot.kind, slot.bits) & mask;
            while (mSlots[i].id != kNone)
                i = (i + 1) & mask;
            mSlots[i] = slot;
        }
    }

    std::vector<Slot> mSlots;
    size_t mUsed = 0;
};
} // namespace XBinaryPlistFormat

template <typename Buffer>
class XBinaryPlistEncoder
{
public:
    // A container being filled: its object id and where its references start.
    struct Open
    {
        uint32_t id;
        uint32_t firstRef;
        uint32_t count; // entries (a dictionary has twice as many references)
    };

    // Starts `out` (which should be empty) with the header.
    explicit XBinaryPlistEncoder(Buffer& out) : mOut(out)
    {
        mOut.reserve(1024);
        Append("bplist00", XBinaryPlistFormat::kHeaderSize);
    }

    uint32_t Integer(int64_t integer)
    {
        using namespace XBinaryPlistFormat;
        const uint64_t bits = uint64_t(integer);
        return Scalar(kInteger, bits, [&] {
            // Non-negative values take the fewest bytes (read back as unsigned); negative
            // ones take eight (read back as signed).
            const unsigned size = integer < 0 ? 8 : BytesFor(bits);
            char* out = Grow(1 + size);
            out[0] = char((kInteger << 4) | std::countr_zero(size));
            PutBigEndian(out + 1, bits, size);
        });
    }

    uint32_t Boolean(bool flag)
    {
        using namespace XBinaryPlistFormat;
        return Scalar(kSingleton, flag ? 1 : 0, [&] { mOut.push_back(char(flag ? kTrue : kFalse)); });
    }

    uint32_t Real(double real)
    {
        using namespace XBinaryPlistFormat;
        const uint64_t bits = std::bit_cast<uint64_t>(real);
        return Scalar(kReal, bits, [&] {
            char* out = Grow(9);
            out[0] = char((kReal << 4) | 3);
            PutBigEndian(out + 1, bits, 8);
        });
    }

    // Seconds since 1 January 2001 UTC.
    uint32_t Date(double seconds)
    {
        using namespace XBinaryPlistFormat;
        const uint64_t bits = std::bit_cast<uint64_t>(seconds);
        return Scalar(kDate, bits, [&] {
            char* out = Grow(9);
            out[0] = char(kDateMarker);
            PutBigEndian(out + 1, bits, 8);
        });
    }

    uint32_t UID(uint64_t uid)
    {
        using namespace XBinaryPlistFormat;
        return Scalar(kUID, uid, [&] {
            const unsigned size = BytesFor(uid);
            char* out = Grow(1 + size);
            out[0] = char((kUID << 4) | (size - 1));
            PutBigEndian(out + 1, uid, size);
        });
    }

    // Writing in pieces: data objects of `from` bytes or more (0: none) are not copied. Before
    // each, the buffer is closed as a piece and a new one begun; the data's own bytes, which the
    // caller sends from where they are, come after that piece (see TakePieces).
    void ShareDataFrom(size_t from) { mShareFrom = from; }

    // `hashOf(bytes, size)` gives the data's hash; large data is hashed only when another of
    // its size is met. `shared`, if given, tells whether the bytes were left to the caller.
    template <typename HashOf>
    uint32_t Data(const char* bytes, size_t size, HashOf&& hashOf, bool* shared = nullptr)
    {
        using namespace XBinaryPlistFormat;
        if (shared)
            *shared = false;
        uint32_t id = size >= LargeDataIndex::kFrom ? mLargeData.FindOrAdd(bytes, size, ObjectCount(), hashOf)
                                                    : mData.FindOrAdd(hashOf(bytes, size), bytes, size, ObjectCount());
        if (id != ViewIndex<char>::kNone)
            return id;
        id = NewObject();
        Marker(kData, size);
        if (mShareFrom > 0 && size >= mShareFrom)
        {
            mHandedOut += uint64_t(mOut.size()) + size;
            mPieces.push_back(std::exchange(mOut, Buffer()));
            mOut.reserve(1024);
            if (shared)
                *shared = true;
        }
        else if (size > 0)
            std::memcpy(Grow(size), bytes, size);
        return id;
    }

    // False, with nothing written, for a text holding a NUL character: the XML form cannot
    // hold one, and a key with one is refused by every reader.
    bool Text(size_t hash, const char16_t* chars, size_t size, uint32_t* id)
    {
        using namespace XBinaryPlistFormat;
        *id = mTexts.FindOrAdd(hash, chars, size, ObjectCount());
        if (*id != ViewIndex<char16_t>::kNone)
            return true;
        if (std::char_traits<char16_t>::find(chars, size, u'\0'))
            return false;
        *id = NewObject();
        char16_t any = 0;
        for (size_t i = 0; i < size; ++i)
            any |= chars[i];
        if (any < 0x80)
        {
            Marker(kASCII, size);
            char* out = Grow(size);
            for (size_t i = 0; i < size; ++i)
                out[i] = char(chars[i]);
        }
        else
        {
            Marker(kUTF16, size);
            char* out = Grow(2 * size);
            for (size_t i = 0; i < size; ++i)
            {
                out[2 * i] = char(chars[i] >> 8);
                out[2 * i + 1] = char(chars[i]);
            }
        }
        return true;
    }

    // An array of `count` items or a dictionary of `count` keys and values: give each reference
    // with SetReference (keys at 0..count-1, values at count..2*count-1), then Close it.
    Open OpenArray(uint32_t count) { return OpenContainer(count, count); }
    Open OpenDictionary(uint32_t count) { return OpenContainer(count, 2 * size_t(count)); }
    void SetReference(const Open& open, size_t index, uint32_t child) { mRefs[open.firstRef + index] = child; }
    void CloseArray(const Open& open) { mContainers.push_back(Container{open, XBinaryPlistFormat::kArray}); }
    void CloseDictionary(const Open& open) { mContainers.push_back(Container{open, XBinaryPlistFormat::kDictionary}); }

    uint32_t ObjectCount() const { return uint32_t(mOffsets.size()); }

    // After Finish, when writing in pieces: the pieces closed before shared data, in order. The
    // whole output is the first, the first data shared, the second, the second data shared, …,
    // and last what the buffer holds (a value without shared data is the buffer alone).
    std::vector<Buffer> TakePieces() { return std::move(mPieces); }

    // Writes the containers, the offset table and the trailer naming `top` as the root.
    void Finish(uint32_t top)
    {
        using namespace XBinaryPlistFormat;
        const uint64_t objects = mOffsets.size();
        const unsigned refSize = BytesFor(objects - 1);
        for (const Container& container : mContainers)
        {
            mOffsets[container.open.id] = Position();
            Marker(container.kind, container.open.count);
            const uint64_t refs =
                container.kind == kDictionary ? 2 * uint64_t(container.open.count) : container.open.count;
            char* out = Grow(refs * refSize);
            for (uint64_t i = 0; i < refs; ++i, out += refSize)
                PutBigEndian(out, mRefs[container.open.firstRef + i], refSize);
        }
        const uint64_t table = Position();
        const unsigned offsetSize = BytesFor(table);
        char* out = Grow(objects * offsetSize);
        for (uint64_t offset : mOffsets)
        {
            PutBigEndian(out, offset, offsetSize);
            out += offsetSize;
        }
        out = Grow(kTrailerSize);
        std::memset(out, 0, 6);
        out[6] = char(offsetSize);
        out[7] = char(refSize);
        PutBigEndian(out + 8, objects, 8);
        PutBigEndian(out + 16, top, 8);
        PutBigEndian(out + 24, table, 8);
    }

private:
    struct Container
    {
        Open open;
        uint8_t kind;
    };

    using Size = decltype(std::declval<Buffer&>().size());

    char* Grow(uint64_t size)
    {
        const Size at = mOut.size();
        if (mOut.capacity() < at + Size(size))
            mOut.reserve(std::max(Size(2 * mOut.capacity()), Size(at + Size(size))));
        mOut.resize(at + Size(size));
        return mOut.data() + at;
    }

    void Append(const char* bytes, size_t size) { std::memcpy(Grow(size), bytes, size); }

    // Where the next byte goes in the whole output.
    uint64_t Position() const { return mHandedOut + uint64_t(mOut.size()); }

    uint32_t NewObject()
    {
        mOffsets.push_back(Position());
        return uint32_t(mOffsets.size() - 1);
    }

    // A marker with a count: in its low nibble, or 0xF followed by an integer object.
    void Marker(uint8_t kind, uint64_t count)
    {
        using namespace XBinaryPlistFormat;
        if (count < 15)
        {
            mOut.push_back(char((kind << 4) | count));
            return;
        }
        const unsigned size = BytesFor(count);
        char* out = Grow(2 + size);
        out[0] = char((kind << 4) | 0x0F);
        out[1] = char((kInteger << 4) | std::countr_zero(size));
        PutBigEndian(out + 2, count, size);
    }

    template <typename Emit>
    uint32_t Scalar(uint8_t kind, uint64_t bits, Emit write)
    {
        uint32_t id = mNumbers.FindOrAdd(kind, bits, ObjectCount());
        if (id == XBinaryPlistFormat::NumberIndex::kNone)
        {
            id = NewObject();
            write();
        }
        return id;
    }

    Open OpenContainer(uint32_t count, size_t references)
    {
        const Open open{NewObject(), uint32_t(mRefs.size()), count};
        mRefs.resize(mRefs.size() + references);
        return open;
    }

    Buffer& mOut;
    std::vector<Buffer> mPieces; // closed before mOut
    uint64_t mHandedOut = 0;     // the bytes before mOut: mPieces and the data shared
    size_t mShareFrom = 0;
    std::vector<uint64_t> mOffsets; // by object id
    std::vector<uint32_t> mRefs;
    std::vector<Container> mContainers;
    XBinaryPlistFormat::ViewIndex<char16_t> mTexts;
    XBinaryPlistFormat::ViewIndex<char> mData;
    XBinaryPlistFormat::LargeDataIndex mLargeData;
    XBinaryPlistFormat::NumberIndex mNumbers;
};
