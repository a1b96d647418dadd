// One block of memory for the clone of a running action list. Every execution clones its list,
// action by action, and drops the clone when it ends; with thousands of lists running, a block
// per action costs one allocation each to start, one free each to end, and steps that wander
// over the heap. Made inside a Scope, the clones of a list and of the lists nested in its
// actions lie side by side in the arena's chunks, and ending the list frees the chunks once.
//
// HBaseAction's own new and delete consult the arena: an action made while a Scope is open on
// the thread comes from that arena and remembers so; deleting it runs its destructor and leaves
// the memory to the arena. The arena belongs to the thread that made it and must outlive every
// action made in it: when one is still alive as the arena goes (an action that escaped its list),
// the chunks are kept rather than freed and the fact is logged.
#pragma once

#include <cstddef>
#include <cstdint>

class HActionArena
{
public:
    // `expectedBytes`: what the clone is thought to need; more chunks are added when it needs more.
    explicit HActionArena(size_t expectedBytes);
    ~HActionArena();
    HActionArena(const HActionArena&) = delete;
    HActionArena& operator=(const HActionArena&) = delete;

    // While a Scope lives, actions made on this thread come from `arena`.
    class Scope
    {
    public:
        explicit Scope(HActionArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HActionArena* mPrevious;
    };

    // The bytes a list of `actions` small actions needs when none holds others.
    static size_t ExpectedBytes(int64_t actions);

    // HBaseAction's allocation: from the open arena, else from the heap.
    static void* AllocateAction(size_t size);
    // Whether the action under construction at `object` came from an arena (asked once, by the
    // action's constructor).
    static bool ClaimAction(const void* object);
    // An action from an arena has been destroyed. Ending a list destroys its actions inside its
    // arena's Scope, which the first test finds at once.
    static void ActionDestroyed(const void* object)
    {
        HActionArena* arena = tOpen;
        const char* byte = static_cast<const char*>(object);
        if (arena && byte >= arena->mChunkBegin && byte < arena->mEnd)
            --arena->mLive;
        else
            ActionDestroyedElsewhere(object);
    }
    // Frees memory that AllocateAction gave when the constructor threw.
    static void ReleaseUnconstructed(void* memory);

    // Actions made here and not yet destroyed.
    size_t LiveActions() const { return mLive; }
    // Bytes in chunks (what the arena holds, used or not).
    size_t ReservedBytes() const { return mReserved; }
    // Large-page regions that hold chunks of live arenas (thousands of running lists).
    static size_t PooledRegions();

private:
    struct Chunk;

    // The arena whose Scope is open on this thread.
    static inline thread_local HActionArena* tOpen = nullptr;

    // An action deleted while its list runs on (not as part of ending it), or after its arena.
    static void ActionDestroyedElsewhere(const void* object);

    void* Allocate(size_t size);
    bool Contains(const void* address) const;
    void AddChunk(size_t atLeast);

    Chunk* mChunks = nullptr;
    // The newest chunk: [mChunkBegin, mEnd), of which mNext on is free.
    char* mChunkBegin = nullptr;
    char* mNext = nullptr;
    char* mEnd = nullptr;
    size_t mLive = 0;
    size_t mReserved = 0;
    size_t mLastChunkBytes = 0;
    // The thread's arenas that are alive, newest first: an action deleted while its list still
    // runs (not as part of ending it) finds its arena here.
    HActionArena* mOlder = nullptr;
    HActionArena* mNewer = nullptr;
};
