#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Platform/XDispatchQueue.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPropertyList.h"

namespace
{
// One turn of the main loop: runs what workers posted to the main thread so far.
void MainLoopTurn()
{
    QCoreApplication::sendPostedEvents();
}

XDispatchQueue& Worker()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("TokenTestWorker"));
    return *queue;
}
} // namespace

TEST(ThreadFinished, AFinishFromAnotherThreadShowsOnTheNextMainLoopTurn)
{
    const unsigned long long first = ThreadFinished::GetNewToken();
    const unsigned long long token = ThreadFinished::GetNewToken();
    EXPECT_GT(token, first) << "tokens are never reused";
    EXPECT_FALSE(ThreadFinished::IsFinished(token));

    Worker().Sync([token] {
        EXPECT_FALSE(ThreadFinished::IsFinished(token)) << "workers can poll from any thread";
        ThreadFinished::Finished(token);
    });
    EXPECT_FALSE(ThreadFinished::IsFinished(token)) << "pending until the main thread has run once more";
    MainLoopTurn();
    EXPECT_TRUE(ThreadFinished::IsFinished(token));
    ThreadFinished::Abandon(first);
}

TEST(ThreadFinished, ActionTokenLifecycle)
{
    EXPECT_TRUE(ThreadFinished::IsFinished(0));
    ThreadFinished::Finished(0); // ignored

    ThreadFinishedActionToken never;
    EXPECT_TRUE(never.IsFinished());

    ThreadFinishedActionToken action;
    const unsigned long long token = action.Start();
    EXPECT_FALSE(action.IsFinished());
    action.AbandonToken();
    EXPECT_TRUE(action.IsFinished());
    EXPECT_TRUE(ThreadFinished::IsFinished(token)) << "a worker sees that nobody waits any more";
    EXPECT_EQ(action.Token(), token) << "the number is kept";
    const size_t pending = ThreadFinished::PendingCount();
    ThreadFinished::Finished(token); // late finish: nothing to remove, no error
    MainLoopTurn();
    EXPECT_TRUE(action.IsFinished());
    EXPECT_EQ(ThreadFinished::PendingCount(), pending);
}

TEST(ThreadFinished, DiscardedActionTokensLeaveNothingPending)
{
    const size_t before = ThreadFinished::PendingCount();
    unsigned long long token = 0;
    {
        ThreadFinishedActionToken action;
        token = action.Start();
        ThreadFinishedActionToken copy = action; // an action copied while its work runs
        action = ThreadFinishedActionToken();
        EXPECT_FALSE(copy.IsFinished()) << "a copy carries the same token";
        EXPECT_EQ(ThreadFinished::PendingCount(), before + 1);
    }
    EXPECT_EQ(ThreadFinished::PendingCount(), before);
    EXPECT_TRUE(ThreadFinished::IsFinished(token));

    ThreadFinishedActionToken restarted;
    restarted.Start();
    restarted.Start(); // the first token is replaced, and not left behind
    EXPECT_EQ(ThreadFinished::PendingCount(), before + 1);
    restarted.AbandonToken();
    EXPECT_EQ(ThreadFinished::PendingCount(), before);
}

TEST(ThreadDataHolder, DeliversResultAndErrorOnTheNextMainLoopTurn)
{
    struct Case
    {
        QVariant result;
        std::optional<QString> error;
        QVariant expectedResult;
    } cases[] = {
        {QStringLiteral("GOOD"), std::nullopt, QStringLiteral("GOOD")},
        {QVariantList{qint64(1), qint64(2)}, QStringLiteral("Script failed"), QVariantList{qint64(1), qint64(2)}},
        // A worker that has nothing to deliver still completes the action.
        {QVariant(), std::nullopt, QStringLiteral("")},
    };
    unsigned long long previous = 0;
    for (const Case& c : cases)
    {
        ThreadDataHolder holder;
        const unsigned long long token = holder.Start();
        EXPECT_GT(token, previous);
        previous = token;
        Worker().Sync([&] { ThreadDataHolder::Finished(token, c.result, c.error); });
        EXPECT_FALSE(holder.IsFinished().isValid()) << "visible only after the hop to the main thread";
        MainLoopTurn();
        const QVariant result = holder.IsFinished();
        EXPECT_TRUE(result.isValid());
        EXPECT_TRUE(PlistEqual(result, c.expectedResult));
        EXPECT_EQ(holder.GetError(), c.error);
        holder.AbandonToken();
    }
}

TEST(ThreadDataHolder, GivenUpTokensStoreNothingAndHoldersNeverLeak)
{
    const size_t before = ThreadDataHolder::OutstandingCount();

    ThreadDataHolder abandoned;
    const unsigned long long token = abandoned.Start();
    ThreadDataHolder::Finished(token, QStringLiteral("late"), QStringLiteral("error"));
    abandoned.AbandonToken(); // before the hop reaches the main thread
    MainLoopTurn();
    EXPECT_EQ(ThreadDataHolder::OutstandingCount(), before);
    abandoned.AbandonToken(); // without a token: nothing

    {
        ThreadDataHolder holder;
        const unsigned long long kept = holder.Start();
        ThreadDataHolder copy = holder;
        ThreadDataHolder::Finished(kept, QStringLiteral("result"), QStringLiteral("error"));
        MainLoopTurn();
        EXPECT_EQ(PlistString(copy.IsFinished()), QStringLiteral("result")) << "copies carry the same token";
        holder = ThreadDataHolder();
        EXPECT_EQ(PlistString(copy.IsFinished()), QStringLiteral("result")) << "one copy going leaves the others";
    }
    EXPECT_EQ(ThreadDataHolder::OutstandingCount(), before) << "the last holder to go gives the token up";
}
