#include "Actions/Framework/HActionArena.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// What operator new promises for any object it is asked for without an alignment.
constexpr size_t kObjectAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// An action with a few fields of its own beside the settings every action has. Guessing low
// costs another chunk; guessing high spreads short lists over memory that no step reads.
constexpr size_t kBytesPerAction = 64;
// An object of at least kLineAlignFrom bytes starts on a cache line, so that one of up to a
// line's size takes one line: a step then asks memory for one line per action, not two.
constexpr size_t kLine = 64;
constexpr size_t kLineAlignFrom = 48;

struct ThreadArenas
{
    // The thread's live arenas, newest first.
    HActionArena* newest = nullptr;
    // The memory just given out, until its action's constructor claims it.
    const char* pendingBegin = nullptr;
    const char* pendingEnd = nullptr;
};

thread_local ThreadArenas tArenas;

// Where chunks come from. While up to two megabytes of them are in use (the lists that users
// run side by side), from the heap. Past that (thousands of running lists), from large-page
// regions: the executor's tick reads one action of every list, and with a page per list that
// is a page-table miss per list; a region holds a hundred lists. Pooled chunks come in sizes
// of powers of two, reused through a free list per size; a region whose chunks have all been
// freed goes back to the system (one is kept for the next burst). A region that is full keeps
// its unused end until it is released.
class ChunkPool
{
public:
    static constexpr size_t kSmallest = 256;
    static constexpr size_t kLargest = size_t(256) << 10;
    static constexpr size_t kPooledFrom = size_t(2) << 20;

    static ChunkPool& Get()
    {
        // Never destroyed: arenas of other threads may end during exit.
        static auto* pool = new ChunkPool;
        return *pool;
    }

    // Memory of at least `bytes`: `capacity` of them, which Free is given back with; `pooled`
    // tells Free where it came from.
    void* Allocate(size_t bytes, size_t& capacity, bool& pooled)
    {
        {
            std::lock_guard lock(mMutex);
            pooled = mInUse >= kPooledFrom && bytes <= kLargest;
            if (pooled)
            {
                const int sizeClass = SizeClass(bytes);
                if (void* memory = AllocatePooled(sizeClass))
                {
                    capacity = kSmallest << sizeClass;
                    mInUse += capacity;
                    return memory;
                }
            }
            pooled = false;
            capacity = bytes;
            mInUse += bytes;
        }
        return ::operator new(bytes);
    }

    void Free(void* memory, size_t bytes, bool pooled)
    {
        if (!pooled)
        {
            ::operator delete(memory);
            std::lock_guard lock(mMutex);
            mInUse -= bytes;
            return;
        }
        std::lock_guard lock(mMutex);
        mInUse -= bytes;
        const int sizeClass = SizeClass(bytes);
        auto* node = static_cast<FreeNode*>(memory);
        node->sizeClass = sizeClass;
        Push(node);
        Region& region = mRegions.at(RegionOf(memory));
        if (--region.live != 0)
            return;
        if (&region == mCurrent)
            mCurrent = nullptr;
        Release(region);
    }

    size_t Regions()
    {
        std::lock_guard lock(mMutex);
        return mRegions.size();
    }

private:
    struct FreeNode
    {
        FreeNode* previous;
        FreeNode* next;
        int sizeClass;
    };
    struct Region
    {
        char* begin = nullptr;
        char* next = nullptr;
        size_t live = 0;
    };
    static constexpr int kClasses = 11; // 256 bytes to 256 KB

    static int SizeClass(size_t bytes)
    {
        int sizeClass = 0;
        while ((kSmallest << sizeClass) < bytes)
            ++sizeClass;
        return sizeClass;
    }
    static uintptr_t RegionOf(const void* memory)
    {
        return reinterpret_cast<uintptr_t>(memory) & ~(Platform::kLargePageBytes - 1);
    }

    void Push(FreeNode* node)
    {
        FreeNode*& head = mFree[node->sizeClass];
        node->previous = nullptr;
        node->next = head;
        if (head)
            head->previous = node;
        head = node;
    }
    void Unlink(FreeNode* node)
    {
        if (node->previous)
            node->previous->next = node->next;
        else
            mFree[node->sizeClass] = node->next;
        if (node->next)
            node->next->previous = node->previous;
    }

    void* AllocatePooled(int sizeClass)
    {
        const size_t size = kSmallest << sizeClass;
        char* memory = reinterpret_cast<char*>(mFree[sizeClass]);
        if (memory)
        {
            Unlink(mFree[sizeClass]);
        }
        else
        {
            if (!mCurrent || size_t(mCurrent->begin + Platform::kLargePageBytes - mCurrent->next) < size)
            {
                void* begin = mSpare ? std::exchange(mSpare, nullptr) : Platform::MapLargePageRegion();
                if (!begin)
                    return nullptr;
                mCurrent = &mRegions[RegionOf(begin)];
                mCurrent->begin = mCurrent->next = static_cast<char*>(begin);
            }
            memory = mCurrent->next;
            mCurrent->next += size;
        }
        ++mRegions.at(RegionOf(memory)).live;
        return memory;
    }

    // Every chunk of the region is free: out of the free lists, and the region back.
    void Release(Region& region)
    {
        for (char* at = region.begin; at < region.next;)
        {
            auto* node = reinterpret_cast<FreeNode*>(at);
            Unlink(node);
            at += kSmallest << node->sizeClass;
        }
        char* begin = region.begin;
        mRegions.erase(RegionOf(begin));
        if (mSpare)
            Platform::UnmapLargePageRegion(begin);
        else
            mSpare = begin;
    }

    std::mutex mMutex;
    size_t mInUse = 0;
    FreeNode* mFree[kClasses] = {};
    std::unordered_map<uintptr_t, Region> mRegions;
    Region* mCurrent = nullptr;
    // An empty region kept for the next one needed, so that lists ending and starting in
    // bursts do not map and fault a region afresh each time.
    void* mSpare = nullptr;
};

size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

struct HActionArena::Chunk
{
    Chunk* next;
    char* begin;
    char* end;
    // What the pool gave, and whether from its regions.
    size_t capacity;
    bool pooled;
};

HActionArena::HActionArena(size_t expectedBytes) : mLastChunkBytes(std::max(expectedBytes, kBytesPerAction))
{
    mOlder = tArenas.newest;
    if (mOlder)
        mOlder->mNewer = this;
    tArenas.newest = this;
}

HActionArena::~HActionArena()
{
    if (mNewer)
        mNewer->mOlder = mOlder;
    else
        tArenas.newest = mOlder;
    if (mOlder)
        mOlder->mNewer = mNewer;
    if (tOpen == this)
        tOpen = nullptr;
    if (mLive != 0)
    {
        // Something still holds an action made here: its memory must stay.
        QVLog("always", "HActionArena: %lu actions outlive their list; keeping %lu bytes", static_cast<unsigned long>(mLive),
              static_cast<unsigned long>(mReserved));
        return;
    }
    for (Chunk* chunk = mChunks; chunk;)
    {
        Chunk* next = chunk->next;
        // The chunk's record sits at its end, after the memory it describes.
        ChunkPool::Get().Free(chunk->begin, chunk->capacity, chunk->pooled);
        chunk = next;
    }
}

HActionArena::Scope::Scope(HActionArena& arena) : mPrevious(tOpen)
{
    tOpen = &arena;
}

HActionArena::Scope::~Scope()
{
    tOpen = mPrevious;
}

size_t HActionArena::ExpectedBytes(int64_t actions)
{
    // The chunk itself need not start on a line.
    return size_t(std::max<int64_t>(actions, 0)) * kBytesPerAction + kLine - kObjectAlignment;
}

void HActionArena::AddChunk(size_t atLeast)
{
    const size_t wanted = RoundUp(std::max(atLeast, mLastChunkBytes), kObjectAlignment);
    bool pooled = false;
    size_t capacity = 0;
    char* memory = static_cast<char*>(ChunkPool::Get().Allocate(wanted + sizeof(Chunk), capacity, pooled));
    size_t bytes = wanted;
    // Pooled chunks come in powers of two, so the same action of thousands of like lists would
    // fall in the same few cache sets: the room to spare staggers where each chunk's actions
    // begin, a line further each time.
    size_t start = 0;
    if (capacity > bytes + sizeof(Chunk))
    {
        bytes = (capacity - sizeof(Chunk)) / alignof(Chunk) * alignof(Chunk);
        static thread_local size_t tStagger = 0;
        const size_t lines = (bytes - wanted) / kLine + 1;
        start = (tStagger++ % lines) * kLine;
    }
    auto* chunk = new (memory + bytes) Chunk{mChunks, memory, memory + bytes, capacity, pooled};
    mChunks = chunk;
    mChunkBegin = memory;
    mNext = memory + start;
    mEnd = memory + bytes;
    mReserved += bytes;
    // A list that outgrew its guess is likely large: the next chunk doubles.
    mLastChunkBytes = wanted * 2;
}

void* HActionArena::Allocate(size_t size)
{
    size = RoundUp(std::max<size_t>(size, 1), kObjectAlignment);
    const size_t alignment = size >= kLineAlignFrom ? kLine : kObjectAlignment;
    char* memory = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(mNext), alignment));
    if (mNext == nullptr || memory > mEnd || size_t(mEnd - memory) < size)
    {
        AddChunk(size + alignment);
        memory = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(mNext), alignment));
    }
    mNext = memory + size;
    ++mLive;
    return memory;
}

size_t HActionArena::PooledRegions()
{
    return ChunkPool::Get().Regions();
}

bool HActionArena::Contains(const void* address) const
{
    const char* byte = static_cast<const char*>(address);
    for (const Chunk* chunk = mChunks; chunk; chunk = chunk->next)
    {
        if (byte >= chunk->begin && byte < chunk->end)
            return true;
    }
    return false;
}

void* HActionArena::AllocateAction(size_t size)
{
    HActionArena* arena = tOpen;
    if (!arena)
        return ::operator new(size);
    void* memory = arena->Allocate(size);
    tArenas.pendingBegin = static_cast<const char*>(memory);
    tArenas.pendingEnd = tArenas.pendingBegin + size;
    return memory;
}

bool HActionArena::ClaimAction(const void* object)
{
    const char* byte = static_cast<const char*>(object);
    if (!tArenas.pendingBegin || byte < tArenas.pendingBegin || byte >= tArenas.pendingEnd)
        return false;
    tArenas.pendingBegin = tArenas.pendingEnd = nullptr;
    return true;
}

void HActionArena::ActionDestroyedElsewhere(const void* object)
{
    HActionArena* arena = tOpen;
    if (!arena || !arena->Contains(object))
    {
        arena = tArenas.newest;
        while (arena && !arena->Contains(object))
            arena = arena->mOlder;
    }
    // None: the arena has gone and kept its chunks for this action; they stay.
    if (arena)
        --arena->mLive;
}

void HActionArena::ReleaseUnconstructed(void* memory)
{
    for (HActionArena* arena = tArenas.newest; arena; arena = arena->mOlder)
    {
        if (arena->Contains(memory))
        {
            --arena->mLive;
            return;
        }
    }
    ::operator delete(memory);
}
