#include "Utility/Scheduling/ThreadFinished.h"

#include "Platform/Platform.h"
#include "Utility/Collections/ThreadSafeSet.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The counter belongs to the main thread; the set is consulted from every thread. Never
// destroyed, so late finishes during exit find it.
unsigned long long gNextToken = 0;
ThreadSafeSet<unsigned long long>& PendingSet()
{
    static auto* set = new ThreadSafeSet<unsigned long long>;
    return *set;
}

std::function<void()>& FinishedHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

namespace ThreadFinished
{

void SetFinishedHook(std::function<void()> hook)
{
    FinishedHook() = std::move(hook);
}

unsigned long long GetNewToken()
{
    QVAssertMainThread();
    const unsigned long long token = ++gNextToken;
    PendingSet().Add(token);
    return token;
}

bool IsFinished(unsigned long long token)
{
    return token == 0 || !PendingSet().Contains(token);
}

void Finished(unsigned long long token)
{
    if (token == 0)
        return;
    Platform::RunOnMainThread(
        [token]
        {
            PendingSet().Remove(token);
            if (const auto& hook = FinishedHook())
                hook();
        });
}

void Abandon(unsigned long long token)
{
    QVAssertMainThread();
    if (token != 0)
        PendingSet().Remove(token);
}

size_t PendingCount()
{
    return PendingSet().Count();
}

} // namespace ThreadFinished

struct ThreadFinishedActionToken::Holder
{
    unsigned long long token = 0;

    ~Holder()
    {
        // Whatever thread lets the last copy go, the set is safe; Abandon's main-thread rule is
        // about ordering with the executor's polls, which no longer happen for this token.
        if (token != 0)
            PendingSet().Remove(token);
    }
};

unsigned long long ThreadFinishedActionToken::Start()
{
    QVAssertMainThread();
    auto holder = std::make_shared<Holder>();
    holder->token = ThreadFinished::GetNewToken();
    mHolder = std::move(holder);
    return mHolder->token;
}

bool ThreadFinishedActionToken::IsFinished() const
{
    return !mHolder || ThreadFinished::IsFinished(mHolder->token);
}

void ThreadFinishedActionToken::AbandonToken()
{
    QVAssertMainThread();
    if (mHolder)
        ThreadFinished::Abandon(mHolder->token);
}

unsigned long long ThreadFinishedActionToken::Token() const
{
    return mHolder ? mHolder->token : 0;
}
