#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/XDispatchQueue.h"
#include "TestSupport.h"

using TestSupport::ScopedTestClock;

TEST(TestClock, FiresTimersInDueOrderWhileAdvancing)
{
    ScopedTestClock clock;
    std::vector<std::pair<char, double>> fired;
    const double start = clock->EventTime();
    auto record = [&](char name) { return [&, name] { fired.emplace_back(name, clock->EventTime() - start); }; };
    auto a = clock->CreateMainTimer(record('a'));
    auto b = clock->CreateMainTimer(record('b'));
    a->Arm(0.5, -1);
    b->Arm(0.2, 0.2);
    clock.Advance(0.65);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0].first, 'b');
    EXPECT_NEAR(fired[0].second, 0.2, 1e-9);
    EXPECT_EQ(fired[1].first, 'b');
    EXPECT_NEAR(fired[1].second, 0.4, 1e-9);
    EXPECT_EQ(fired[2].first, 'a');
    EXPECT_EQ(fired[3].first, 'b');
    EXPECT_NEAR(clock->EventTime() - start, 0.65, 1e-9);
    EXPECT_FALSE(a->IsArmed());
    EXPECT_TRUE(b->IsArmed());
}

TEST(TestClock, AfterRunsOnceAndCancelStopsIt)
{
    ScopedTestClock clock;
    int ran = 0;
    clock->After(1.0, [&] { ++ran; });
    const uint64_t cancelled = clock->After(1.0, [&] { ran += 100; });
    clock->Cancel(cancelled);
    clock.Advance(0.99);
    EXPECT_EQ(ran, 0);
    clock.Advance(0.02);
    EXPECT_EQ(ran, 1);
    clock.Advance(5);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(clock->PendingAfterCount(), 0u);
}

TEST(TestClock, TimerMayDestroyItselfWhileFiring)
{
    ScopedTestClock clock;
    std::unique_ptr<Platform::ClockTimer> timer;
    int fired = 0;
    timer = clock->CreateMainTimer([&] {
        ++fired;
        timer.reset();
    });
    timer->Arm(0.1, 0.1);
    clock.Advance(1);
    EXPECT_EQ(fired, 1);
}

// A thread waiting for news up to a deadline on the test clock: the waiter's own condition
// variable is never notified, so only the clock reaching the deadline can end the wait.
TEST(TestClock, AWaitOnAnotherThreadEndsWhenTheClockReachesItsDeadline)
{
    ScopedTestClock clock;
    std::mutex mutex;
    std::condition_variable news;
    std::atomic<bool> waiting{false};
    std::atomic<bool> returned{false};
    const double deadline = clock->EventTime() + 2;
    std::thread waiter(
        [&]
        {
            std::unique_lock lock(mutex);
            waiting = true;
            while (clock->EventTime() < deadline)
                clock->WaitUntil(news, lock, deadline);
            returned = true;
        });
    // The waiter holds the mutex from saying so until its wait lets go of it.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return waiting.load(); }, 10));
    {
        std::lock_guard inside(mutex);
    }
    clock.Advance(1);
    EXPECT_FALSE(returned);
    clock.Advance(1);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return returned.load(); }, 10));
    // A clock that ignores its deadline leaves the waiter to the news alone.
    while (!returned)
    {
        news.notify_all();
        std::this_thread::yield();
    }
    waiter.join();
}

namespace
{
// How a worker waits on the installed clock for `seconds` of its time.
struct WorkerWait
{
    const char* name;
    void (*wait)(double seconds);
};

void SleepOnClock(double seconds)
{
    Platform::Clock::Get().Sleep(seconds);
}

// As the callers of WaitUntil wait: for a condition nobody signals here, so only the time can
// end the wait.
void WaitOnClock(double seconds)
{
    std::mutex mutex;
    std::condition_variable unsignalled;
    std::unique_lock lock(mutex);
    const double deadline = Platform::Clock::Get().EventTime() + seconds;
    while (Platform::Clock::Get().EventTime() < deadline)
        Platform::Clock::Get().WaitUntil(unsignalled, lock, deadline);
}

constexpr WorkerWait kWorkerWaits[] = {{"Sleep", SleepOnClock}, {"WaitUntil", WaitOnClock}};

// A worker thread that owns what it shares with the test, so that a worker a failed test
// leaves behind cannot reach into the test's stack.
class Worker
{
public:
    explicit Worker(std::function<void()> work) : mDone(std::make_shared<std::atomic<bool>>(false))
    {
        mThread = std::thread(
            [done = mDone, work = std::move(work)]
            {
                work();
                done->store(true);
            });
    }
    ~Worker()
    {
        if (Done())
            mThread.join();
        else
            mThread.detach();
    }
    bool Done() const { return mDone->load(); }

private:
    std::shared_ptr<std::atomic<bool>> mDone;
    std::thread mThread;
};
} // namespace

TEST(TestClock, AWorkerSleepingOrWaitingGoesOnOnceTheTestAdvancesPastItsTime)
{
    for (const WorkerWait& way : kWorkerWaits)
    {
        SCOPED_TRACE(way.name);
        ScopedTestClock clock;
        // An hour of the clock's time: the worker must not need any of it in real time.
        Worker worker([wait = way.wait] { wait(3600); });
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return clock->WaitingThreadCount() == 1; }));
        clock.Advance(3599);
        EXPECT_EQ(clock->WaitingThreadCount(), 1u);
        EXPECT_FALSE(worker.Done());
        clock.Advance(1);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return worker.Done(); }));
        EXPECT_EQ(clock->WaitingThreadCount(), 0u);
    }
}

TEST(TestClock, AMainThreadSleepLetsGoOfTheWorkersItsTimePasses)
{
    for (const WorkerWait& way : kWorkerWaits)
    {
        SCOPED_TRACE(way.name);
        ScopedTestClock clock;
        Worker worker([wait = way.wait] { wait(2); });
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return clock->WaitingThreadCount() == 1; }));
        clock->Sleep(2);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return worker.Done(); }));
    }
}

// A wake-up that fell between a worker's look at the clock and its wait would leave it waiting
// past its time; the test moves on only once every worker waits for a time still to come, so
// such a worker holds the test up instead of being woken by a later step.
TEST(TestClock, WorkersWaitingShortTimesOverAndOverMissNoStep)
{
    ScopedTestClock clock;
    constexpr int kRounds = 300;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::make_unique<Worker>(
            [wait = kWorkerWaits[i % 2].wait]
            {
                for (int round = 0; round < kRounds; ++round)
                    wait(0.001);
            }));
    const auto unfinished = [&]
    {
        return size_t(std::count_if(workers.begin(), workers.end(),
                                    [](const auto& worker) { return !worker->Done(); }));
    };
    for (int step = 0; unfinished() > 0; ++step)
    {
        ASSERT_LT(step, 10 * kRounds) << "the workers did not finish";
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return unfinished() == 0 || clock->WaitingThreadCount() == unfinished(); }))
            << "a worker waits past its time at step " << step;
        clock.Advance(0.001);
    }
}

TEST(TestClock, WorkersStillWaitingWhenTheClockGoesAreLetGo)
{
    // One wait, not a loop: the clock a loop would ask next is the real one.
    const WorkerWait ways[] = {{"Sleep", SleepOnClock},
                               {"WaitUntil", [](double seconds)
                                {
                                    std::mutex mutex;
                                    std::condition_variable unsignalled;
                                    std::unique_lock lock(mutex);
                                    Platform::Clock& clock = Platform::Clock::Get();
                                    clock.WaitUntil(unsignalled, lock, clock.EventTime() + seconds);
                                }}};
    for (const WorkerWait& way : ways)
    {
        SCOPED_TRACE(way.name);
        std::unique_ptr<Worker> worker;
        {
            ScopedTestClock clock;
            worker = std::make_unique<Worker>([wait = way.wait] { wait(3600); });
            ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return clock->WaitingThreadCount() == 1; }));
        }
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return worker->Done(); }));
    }
}

TEST(RealClock, TimesMove)
{
    Platform::RealClock clock;
    const double event = clock.EventTime();
    const uint64_t media = clock.MediaTime();
    // 2026 is more than 25 years after 2001.
    EXPECT_GT(clock.AbsoluteTime(), 25 * 365.0 * 86400);
    clock.Sleep(0.002);
    EXPECT_GT(clock.EventTime(), event);
    EXPECT_GT(clock.MediaTime(), media);
}

TEST(RealClock, MainTimerFiresOnTheMainLoop)
{
    int fired = 0;
    auto timer = Platform::Clock::Get().CreateMainTimer([&] { ++fired; });
    timer->Arm(0.005, 0.001);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return fired >= 5; }, 5));
    timer->Disarm();
}

TEST(XDispatchQueue, RunsJobsInOrderOnItsOwnThread)
{
    XDispatchQueue queue(QStringLiteral("TestOrder"));
    EXPECT_EQ(queue.Label(), QStringLiteral("com.tollmere.quavrel.TestOrder"));
    std::vector<int> order;
    bool onQueue = true;
    for (int i = 0; i < 100; ++i)
        queue.Async([&, i] {
            order.push_back(i);
            onQueue = onQueue && queue.IsCurrent();
        });
    int syncValue = 0;
    queue.Sync([&] { syncValue = int(order.size()); });
    EXPECT_EQ(syncValue, 100);
    EXPECT_TRUE(onQueue);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_FALSE(queue.IsCurrent());
}

TEST(XDispatchQueue, TimedJobsFollowTheTestClock)
{
    ScopedTestClock clock;
    XDispatchQueue queue(QStringLiteral("TestTimed"));
    std::atomic<int> ran{0};
    queue.After(2.0, [&] { ran += 1; });
    queue.After(1.0, [&] { ran += 10; });
    queue.Finish();
    EXPECT_EQ(ran, 0);
    clock.Advance(1.5);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ran == 10; }, 5));
    clock.Advance(1.0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ran == 11; }, 5));
}

TEST(XDispatchQueue, GlobalPoolRunsConcurrently)
{
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i)
        XDispatchQueue::Global().Async([&] {
            const int now = ++inside;
            peak = std::max(peak.load(), now);
            Platform::RealClock().Sleep(0.02);
            --inside;
            ++done;
        });
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return done == 4; }, 5));
    EXPECT_GE(peak.load(), 2);
}
