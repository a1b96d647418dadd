// Tokens by which the main thread polls for work it handed to another thread: the worker
// declares the token finished, the executor polls it each tick, an abort abandons it (which
// also tells a looping worker that nobody waits any more). Tokens are plain numbers so they
// cross into blocks and other threads without ownership questions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ThreadFinished
{

// Main thread: the next token (1, 2, 3 ...), pending until finished or abandoned.
unsigned long long GetNewToken();
// Any thread: true for 0 and for a token no longer pending.
bool IsFinished(unsigned long long token);
// Any thread: the token leaves the pending set on the main thread's next turn, so the
// executor sees the finish in order with its own polls. 0 is ignored.
void Finished(unsigned long long token);
// Main thread: drops the token from the pending set at once.
void Abandon(unsigned long long token);
// Tokens currently pending (tests and diagnostics).
size_t PendingCount();
// Main thread: called each time Finished has taken a token out of the pending set, so that
// the executor can poll at once rather than at its next tick. None by default.
void SetFinishedHook(std::function<void()> hook);

} // namespace ThreadFinished

// The token an action (or condition, or collection) keeps for its outstanding work. Copies
// share the token; when the last copy goes away without AbandonToken the token is abandoned
// then, so a discarded action never leaves a pending entry behind.
class ThreadFinishedActionToken
{
public:
    // Main thread: takes a new token, keeps it and returns it.
    unsigned long long Start();
    // True when no token was taken, else whether the kept token is finished.
    bool IsFinished() const;
    // Main thread: the kept token reads as finished from now on; a late Finished for it finds
    // nothing to remove. The number is kept.
    void AbandonToken();

    unsigned long long Token() const;

private:
    struct Holder;
    std::shared_ptr<Holder> mHolder;
};
