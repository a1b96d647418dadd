#include "Platform/XDispatchQueue.h"

#include "Platform/Clock.h"
#include "Platform/Platform.h"

#include <algorithm>
#include <pthread.h>
#include <set>

namespace Platform
{

namespace
{
thread_local const XDispatchQueue* tCurrentQueue = nullptr;

std::mutex& RegistryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<XDispatchQueue*>& Registry()
{
    static auto* registry = new std::set<XDispatchQueue*>;
    return *registry;
}
} // namespace

XDispatchQueue::XDispatchQueue(const QString& name, int threads)
    : mLabel(QStringLiteral("com.tollmere.quavrel.") + name)
{
    {
        std::lock_guard lock(RegistryMutex());
        Registry().insert(this);
    }
    const QByteArray threadName = name.left(15).toUtf8();
    for (int i = 0; i < std::max(1, threads); ++i)
    {
        mThreads.emplace_back([this, threadName] {
            pthread_setname_np(pthread_self(), threadName.constData());
            tCurrentQueue = this;
            Run();
        });
    }
}

XDispatchQueue::~XDispatchQueue()
{
    {
        std::lock_guard lock(RegistryMutex());
        Registry().erase(this);
    }
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    for (auto& thread : mThreads)
        thread.join();
}

void XDispatchQueue::Run()
{
    std::unique_lock lock(mMutex);
    for (;;)
    {
        if (!mTimed.empty())
        {
            const double now = Clock::Get().EventTime();
            while (!mTimed.empty() && mTimed.begin()->first <= now)
            {
                mJobs.push_back(std::move(mTimed.begin()->second));
                mTimed.erase(mTimed.begin());
            }
        }
        if (!mJobs.empty())
        {
            auto job = std::move(mJobs.front());
            mJobs.pop_front();
            ++mRunning;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            --mRunning;
            if (mJobs.empty() && mRunning == 0)
                mIdle.notify_all();
            continue;
        }
        if (mStopping)
            return;
        if (!mTimed.empty())
            Clock::Get().WaitUntil(mWake, lock, mTimed.begin()->first);
        else
            mWake.wait(lock);
    }
}

void XDispatchQueue::Async(std::function<void()> job)
{
    {
        std::lock_guard lock(mMutex);
        mJobs.push_back(std::move(job));
    }
    mWake.notify_one();
}

void XDispatchQueue::Sync(const std::function<void()>& job)
{
    if (IsCurrent())
    {
        ReportProblem("!IsCurrent()", __FILE__, __LINE__);
        job();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    Async([&] {
        job();
        std::lock_guard lock(doneMutex);
        done = true;
        doneCondition.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

void XDispatchQueue::After(double seconds, std::function<void()> job)
{
    const double due = Clock::Get().EventTime() + std::max(0.0, seconds);
    {
        std::lock_guard lock(mMutex);
        mTimed.emplace(due, std::move(job));
    }
    mWake.notify_all();
}

void XDispatchQueue::Finish()
{
    if (IsCurrent())
    {
        ReportProblem("!IsCurrent()", __FILE__, __LINE__);
        return;
    }
    std::unique_lock lock(mMutex);
    // A timed job whose time has come counts as queued, so that under the test clock Advance
    // followed by Finish sees what fell due.
    const double now = Clock::Get().EventTime();
    mIdle.wait(lock, [&] {
        return mJobs.empty() && mRunning == 0 && (mTimed.empty() || mTimed.begin()->first > now);
    });
}

bool XDispatchQueue::IsCurrent() const
{
    return tCurrentQueue == this;
}

size_t XDispatchQueue::PendingCount() const
{
    std::lock_guard lock(mMutex);
    return mJobs.size() + mTimed.size() + size_t(mRunning);
}

XDispatchQueue& XDispatchQueue::Global()
{
    static auto* global =
        new XDispatchQueue(QStringLiteral("global"), int(std::max(2u, std::thread::hardware_concurrency())));
    return *global;
}

void XDispatchQueue::NotifyClockChanged()
{
    std::lock_guard registryLock(RegistryMutex());
    for (XDispatchQueue* queue : Registry())
    {
        // Taking the queue's lock orders this wake-up after a waiter's check of the clock. A
        // queue with no timed job waits for work alone, which a new time cannot bring, and
        // waking its thread anyway cost every tick of a test clock a context switch per queue.
        std::lock_guard lock(queue->mMutex);
        if (!queue->mTimed.empty())
            queue->mWake.notify_all();
    }
}

} // namespace Platform
