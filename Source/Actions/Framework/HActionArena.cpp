#include "Actions/Framework/HActionArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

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
        ::operator delete(chunk->begin);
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
    const size_t bytes = RoundUp(std::max(atLeast, mLastChunkBytes), kObjectAlignment);
    char* memory = static_cast<char*>(::operator new(bytes + sizeof(Chunk)));
    auto* chunk = new (memory + bytes) Chunk{mChunks, memory, memory + bytes};
    mChunks = chunk;
    mChunkBegin = memory;
    mNext = memory;
    mEnd = memory + bytes;
    mReserved += bytes;
    // A list that outgrew its guess is likely large: the next chunk doubles.
    mLastChunkBytes = bytes * 2;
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
