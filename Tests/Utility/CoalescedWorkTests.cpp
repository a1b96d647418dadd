#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>

#include "TestSupport.h"
#include "Utility/Files/AsyncCoallescedWriter.h"
#include "Utility/Scheduling/DeferredJobs.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Scheduling/QVWeakTimerTarget.h"
#include "LogTestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;
using TestSupport::ScopedTestClock;

namespace CoalescedWorkTests
{
struct Target
{
    int id = 0;
};

class PerformCoalescedTest : public ::testing::Test
{
protected:
    void SetUp() override { PerformCoalesced::ResetForTesting(); }
    void TearDown() override { PerformCoalesced::ResetForTesting(); }

    // Lets the scheduler's queue deal with what fell due, then runs the blocks it posted (each
    // run posts the next reset, hence the rounds).
    void Settle()
    {
        for (int round = 0; round < 4; ++round)
        {
            PerformCoalesced::WaitForQueue();
            QCoreApplication::sendPostedEvents();
        }
    }

    std::function<void(const std::shared_ptr<Target>&)> Record(const QString& label)
    {
        return [this, label](const std::shared_ptr<Target>& target) {
            runs.push_back(label + QLatin1Char('@') + QString::number(target->id));
        };
    }

    std::vector<QString> runs;
};

TEST_F(PerformCoalescedTest, ABurstRunsOnlyTheNewestBlockTheDelayAfterTheLastRequest)
{
    ScopedTestClock clock;
    auto target = std::make_shared<Target>(Target{1});
    const double start = clock->EventTime();
    double ranAt = 0;
    const QString key = QStringLiteral("redraw");
    PerformCoalesced::Perform<Target>(target, key, 1.0, Record(QStringLiteral("first")));
    clock.Advance(0.3);
    Settle();
    PerformCoalesced::Perform<Target>(target, key, 1.0, Record(QStringLiteral("second")));
    clock.Advance(0.3);
    Settle();
    PerformCoalesced::Perform<Target>(target, key, 1.0, [&](const std::shared_ptr<Target>& t) {
        runs.push_back(QStringLiteral("third@") + QString::number(t->id));
        ranAt = clock->EventTime() - start;
    });

    clock.Advance(0.99); // 1.59 s after the first request
    Settle();
    EXPECT_TRUE(runs.empty());
    clock.Advance(0.02);
    Settle();
    EXPECT_EQ(runs, std::vector<QString>{QStringLiteral("third@1")});
    EXPECT_NEAR(ranAt, 1.6, 0.02);
    clock.Advance(5);
    Settle();
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(PerformCoalescedTest, DistinctPairsRunInRequestOrderAndDeadTargetsNever)
{
    ScopedTestClock clock;
    auto a = std::make_shared<Target>(Target{1});
    auto b = std::make_shared<Target>(Target{2});
    auto gone = std::make_shared<Target>(Target{3});
    PerformCoalesced::Perform<Target>(a, QStringLiteral("k"), 1.0, Record(QStringLiteral("a.k")));
    PerformCoalesced::Perform<Target>(b, QStringLiteral("k"), 1.0, Record(QStringLiteral("b.k")));
    PerformCoalesced::Perform<Target>(a, QStringLiteral("other"), 1.0, Record(QStringLiteral("a.other")));
    PerformCoalesced::Perform<Target>(gone, QStringLiteral("k"), 0.5, Record(QStringLiteral("gone")));
    PerformCoalesced::Perform<Target>(b, QStringLiteral("cancelled"), 0.5, Record(QStringLiteral("cancelled")));
    PerformCoalesced::Cancel(b, QStringLiteral("cancelled"));
    gone.reset();
    clock.Advance(1.0);
    Settle();
    EXPECT_EQ(runs, (std::vector<QString>{QStringLiteral("a.k@1"), QStringLiteral("b.k@2"), QStringLiteral("a.other@1")}));
}

TEST_F(PerformCoalescedTest, FinishDropsBlocksAlreadyOnTheirWay)
{
    auto target = std::make_shared<Target>(Target{1});
    // Due at once: posted to the main thread inside Perform.
    PerformCoalesced::Perform<Target>(target, QStringLiteral("now"), 0, Record(QStringLiteral("now")));
    PerformCoalesced::Finish();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(runs.empty());

    ScopedLogPreferences logging({});
    PerformCoalesced::Perform<Target>(target, QStringLiteral("after"), 0, Record(QStringLiteral("after")));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(runs.empty());
    bool asserted = false;
    for (const QString& line : ScopedLogPreferences::Lines())
        asserted = asserted || line.contains(QStringLiteral("Assertion Failed: !gStopped"));
    EXPECT_TRUE(asserted);
}

TEST(DeferredJobs, RunWhenDueReplacingByKeyAndEverythingAtFinish)
{
    ScopedTestClock clock;
    std::mutex mutex;
    std::vector<QString> ran;
    const auto job = [&](const QString& label) {
        return [&, label] {
            std::lock_guard lock(mutex);
            ran.push_back(label);
        };
    };
    DeferredJobs::Add(QStringLiteral("save"), 1, job(QStringLiteral("save v1")));
    DeferredJobs::Add(QStringLiteral("index"), 2, job(QStringLiteral("index")));
    DeferredJobs::Add(QStringLiteral("save"), 3, job(QStringLiteral("save v2")));
    DeferredJobs::Add(QStringLiteral("prune"), 10, job(QStringLiteral("prune")));
    EXPECT_EQ(DeferredJobs::PendingCount(), 3u);

    clock.Advance(1.5);
    EXPECT_EQ(DeferredJobs::PendingCount(), 3u) << "the replaced job took the later time";
    clock.Advance(1.0);
    EXPECT_EQ(DeferredJobs::PendingCount(), 2u);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(ran, std::vector<QString>{QStringLiteral("index")});
    }
    DeferredJobs::Finish();
    EXPECT_EQ(DeferredJobs::PendingCount(), 0u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("index"), QStringLiteral("save v2"), QStringLiteral("prune")}));
}

// ---------------------------------------------------------------------------------------------

// Holds a writer's queue until released, so that requests pile up behind it.
class Gate
{
public:
    AsyncCoallescedWriter::WriteBlock Block(std::vector<QString>* order)
    {
        return [this, order] {
            std::unique_lock lock(mMutex);
            mCondition.wait(lock, [&] { return mOpen; });
            order->push_back(QStringLiteral("gate"));
            return true;
        };
    }
    void Open()
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mCondition.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mOpen = false;
};

AsyncCoallescedWriter::WriteBlock Write(std::vector<QString>* order, const QString& label, bool ok = true)
{
    return [order, label, ok] {
        order->push_back(label);
        return ok;
    };
}

void WaitForPending(AsyncCoallescedWriter& writer, size_t count)
{
    while (writer.PendingRequestCount() != count)
        std::this_thread::yield();
}

TEST(AsyncCoallescedWriter, WritesMergeOnlyUpToTheNextRead)
{
    auto writer = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestOrder"));
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer, AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestOrder")));
    EXPECT_EQ(writer->description(), QStringLiteral("<AsyncCoallescedWriter TestOrder>"));

    std::vector<QString> order; // touched on the writer's queue only until the final read
    Gate gate;
    writer->asyncCoallescedWrite(gate.Block(&order));
    WaitForPending(*writer, 0); // the gate has been taken and holds the queue
    writer->asyncCoallescedWrite(Write(&order, QStringLiteral("W1")));
    writer->asyncCoallescedWrite(Write(&order, QStringLiteral("W2")));
    std::thread reader([&] { writer->syncRead([&] { order.push_back(QStringLiteral("R")); }); });
    WaitForPending(*writer, 3);
    writer->asyncCoallescedWrite(Write(&order, QStringLiteral("W3")));
    gate.Open();
    reader.join();
    writer->syncRead([] {});
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("gate"), QStringLiteral("W2"), QStringLiteral("R"),
                                           QStringLiteral("W3")}));
}

// Opens the gate once `count` requests wait (or after ten seconds, so a read that wrongly ran at
// once fails on the order instead of hanging).
std::thread OpenWhenPending(AsyncCoallescedWriter& writer, Gate& gate, size_t count)
{
    return std::thread([&writer, &gate, count] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (writer.PendingRequestCount() != count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        gate.Open();
    });
}

TEST(AsyncCoallescedWriter, AReadRunsOnTheCallerOnlyWhenNoWriteIsQueuedOrRunning)
{
    auto writer = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestCallerRead"));
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<QString> order;
    std::thread::id ranOn;
    const auto read = [&](const QString& label) {
        return [&, label] {
            ranOn = std::this_thread::get_id();
            order.push_back(label);
        };
    };

    writer->syncReadOnCallerWhenIdle(read(QStringLiteral("idle")));
    EXPECT_EQ(ranOn, caller);

    struct Case
    {
        const char* what;
        bool queuedWrite;
    };
    for (const Case& c : {Case{"a write running", false}, Case{"a write running and one queued", true}})
    {
        SCOPED_TRACE(c.what);
        order.clear();
        Gate gate;
        writer->asyncCoallescedWrite(gate.Block(&order));
        WaitForPending(*writer, 0); // the gate has left the queue and holds it
        if (c.queuedWrite)
            writer->asyncCoallescedWrite(Write(&order, QStringLiteral("W")));
        std::thread opener = OpenWhenPending(*writer, gate, c.queuedWrite ? 2 : 1);
        writer->syncReadOnCallerWhenIdle(read(QStringLiteral("R")));
        opener.join();
        EXPECT_NE(ranOn, caller);
        const std::vector<QString> expected =
            c.queuedWrite ? std::vector<QString>{QStringLiteral("gate"), QStringLiteral("W"), QStringLiteral("R")}
                          : std::vector<QString>{QStringLiteral("gate"), QStringLiteral("R")};
        EXPECT_EQ(order, expected);
    }

    writer->syncReadOnCallerWhenIdle(read(QStringLiteral("idle again")));
    EXPECT_EQ(ranOn, caller) << "the finished writes left the writer idle";
}

TEST(AsyncCoallescedWriter, AFailedWriteIsLoggedAndRetriedWithTheNextWriteOrAtQuit)
{
    ScopedLogPreferences logging({});
    auto writer = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestRetry"));
    std::vector<QString> order;
    writer->asyncCoallescedWrite(Write(&order, QStringLiteral("W1 fails"), false));
    writer->syncRead([] {});
    writer->asyncCoallescedWrite(Write(&order, QStringLiteral("W2")));
    writer->syncRead([] {});
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("W1 fails"), QStringLiteral("W2")}));

    auto atQuit = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestRetryAtQuit"));
    int attempts = 0;
    atQuit->asyncCoallescedWrite([&] { return ++attempts == 2; });
    atQuit->syncRead([] {});
    EXPECT_EQ(attempts, 1);
    AsyncCoallescedWriter::applicationWillTerminate();
    EXPECT_EQ(attempts, 2) << "the newest failed data gets another try at quit";
    EXPECT_FALSE(AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestRetry")));
    AsyncCoallescedWriter::ResetForTesting();

    int errors = 0;
    for (const QString& line : ScopedLogPreferences::Lines())
        errors += line.contains(QStringLiteral("write error")) ? 1 : 0;
    EXPECT_EQ(errors, 2);
}

TEST(AsyncCoallescedWriter, SuccessfulWritesNotifyEachSenderAndFailedOnesDoNot)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    std::vector<QVariantMap> saved;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_TestWriterSaved"), [&](const std::optional<QVariantMap>& info) {
            if (info)
                saved.push_back(*info);
        });
    bool sentinel = false;
    auto sentinelObserver =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestWriterSentinel"), [&] { sentinel = true; });

    auto writer = AsyncCoallescedWriter::asyncCoallescedWriter(QStringLiteral("TestNotify"));
    const QString name = QStringLiteral("QV_TestWriterSaved");
    writer->asyncCoallescedWrite([] { return false; }, name, QStringLiteral("Failed"));
    writer->syncRead([] {});
    QCoreApplication::sendPostedEvents();
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestWriterSentinel"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return sentinel; }, 10));
    EXPECT_TRUE(saved.empty());

    writer->asyncCoallescedWrite([] { return true; }, name, QStringLiteral("Editor"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return saved.size() == 2; }, 10));
    QStringList froms;
    for (const QVariantMap& info : saved)
    {
        EXPECT_EQ(PlistBool(info.value(QStringLiteral("Engine"))), true);
        froms << PlistString(info.value(QStringLiteral("From"))).value_or(QString());
    }
    froms.sort();
    EXPECT_EQ(froms, (QStringList{QStringLiteral("Editor"), QStringLiteral("Failed")}))
        << "the newer write carried the failed one's data, so both senders hear of it";
}

// ---------------------------------------------------------------------------------------------

struct TimerTarget
{
    void Fired(QVScheduledTimer& timer)
    {
        ++fired;
        lastInfo = timer.userInfo();
    }
    int fired = 0;
    QVariant lastInfo;
};

TEST(WeakTargetTimer, CallsWhileTheTargetLivesAndStopsAfterItHasGone)
{
    ScopedTestClock clock;
    const size_t before = QVScheduledTimer::ScheduledCount();
    auto target = std::make_shared<TimerTarget>();
    auto repeating = qvr::scheduledTimerWithTimeInterval<TimerTarget>(1.0, target, &TimerTarget::Fired,
                                                                       QStringLiteral("info"), true);
    auto once = qvr::scheduledTimerWithTimeInterval<TimerTarget>(0.5, target, &TimerTarget::Fired, QVariant(), false);
    EXPECT_EQ(QVScheduledTimer::ScheduledCount(), before + 2);
    EXPECT_EQ(target.use_count(), 1) << "the timer must not keep its target alive";

    clock.Advance(2.0);
    EXPECT_EQ(target->fired, 3);
    EXPECT_EQ(PlistString(target->lastInfo), QStringLiteral("info"));
    EXPECT_FALSE(once->isValid());

    target.reset();
    clock.Advance(1.0);
    EXPECT_FALSE(repeating->isValid()) << "the first firing after the target has gone stops the timer";
    EXPECT_EQ(QVScheduledTimer::ScheduledCount(), before);
}

} // namespace CoalescedWorkTests
