// The sleep handshake with logind, played by dbusmock's logind template on a private system bus.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "LogTestSupport.h"
#include "MFramework/SystemPowerWatcher.h"
#include "Platform/SessionBus.h"
#include "PrivateSystemBus.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::PrivateSystemBus;
using TestSupport::RunMainLoopUntil;

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

class SystemPowerWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QV_REQUIRE_PRIVATE_SYSTEM_BUS(mBus);
        // Observed only now: an observer made earlier would listen on the shared session bus,
        // where other tests' engines post the same notifications.
        mSleepObserver = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_SystemPowerSleep"),
                                                                              [this] { ++mSleeps; });
        mWakeObserver = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_SystemPowerWake"),
                                                                             [this] { ++mWakes; });
        ASSERT_TRUE(mBus.StartTemplate(QStringLiteral("logind"), kLogind));
        SystemPowerWatcher::SetAnySleepTriggersHook([this] { return mSleepTriggers; });
        SystemPowerWatcher::Start();
        ASSERT_TRUE(SystemPowerWatcher::IsRegistered());
        ASSERT_TRUE(WaitForInhibitors(1)) << "a lock is taken at the start";
    }
    void TearDown() override
    {
        if (SystemPowerWatcher::IsRegistered())
            SystemPowerWatcher::Stop();
        SystemPowerWatcher::SetAnySleepTriggersHook(nullptr);
    }

    // The delay locks logind holds for sleep (the mock's list; -1 when it cannot be read).
    int Inhibitors()
    {
        const QDBusMessage reply =
            mBus.Call(kLogind, kLogindPath, kManager, QStringLiteral("ListInhibitors"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return -1;
        const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
        int count = 0;
        list.beginArray();
        while (!list.atEnd())
        {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            if (what == QLatin1String("sleep") && mode == QLatin1String("delay"))
                ++count;
        }
        list.endArray();
        return count;
    }
    // Until logind and the watcher agree on whether a lock is held.
    bool WaitForInhibitors(int count)
    {
        return RunMainLoopUntil(
            [&] { return Inhibitors() == count && SystemPowerWatcher::IsHoldingSleepLock() == (count == 1); },
            10);
    }
    ::testing::AssertionResult PrepareForSleep(bool sleeping)
    {
        return mBus.EmitSignal(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"),
                               QStringLiteral("b"), {sleeping});
    }
    bool WaitForPosts(int sleeps, int wakes)
    {
        return RunMainLoopUntil([&] { return mSleeps == sleeps && mWakes == wakes; }, 10);
    }

    PrivateSystemBus mBus;
    bool mSleepTriggers = false;
    int mSleeps = 0;
    int mWakes = 0;
    std::shared_ptr<BlockNotificationObserver> mSleepObserver;
    std::shared_ptr<BlockNotificationObserver> mWakeObserver;
};

TEST_F(SystemPowerWatcherTest, SleepHandshake)
{
    // Each step: whether sleep triggers exist, what logind says (or the executor's end when no
    // signal), the locks held afterwards and the notifications posted by then.
    enum class Event
    {
        WillSleep,
        Woke,
        ExecutionsEnded,
    };
    struct Step
    {
        const char* what;
        bool sleepTriggers;
        Event event;
        int locks;
        int sleeps;
        int wakes;
    };
    const Step steps[] = {
        {"no sleep trigger: released at once, still announced", false, Event::WillSleep, 0, 1, 0},
        {"wake: announced, a new lock", false, Event::Woke, 1, 1, 1},
        {"a sleep trigger: held", true, Event::WillSleep, 1, 2, 1},
        {"a second will-sleep while holding: still held", true, Event::WillSleep, 1, 3, 1},
        {"the executor's last execution ends: released", true, Event::ExecutionsEnded, 0, 3, 1},
        {"the end of later executions: nothing to release", true, Event::ExecutionsEnded, 0, 3, 1},
        {"wake after a held sleep: a new lock", true, Event::Woke, 1, 3, 2},
        {"executions that end while awake release nothing", true, Event::ExecutionsEnded, 1, 3, 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        mSleepTriggers = step.sleepTriggers;
        if (step.event == Event::ExecutionsEnded)
            SystemPowerWatcher::ExecutionAllFinished();
        else
            ASSERT_TRUE(PrepareForSleep(step.event == Event::WillSleep));
        ASSERT_TRUE(WaitForPosts(step.sleeps, step.wakes)) << mSleeps << " sleeps, " << mWakes << " wakes";
        EXPECT_TRUE(WaitForInhibitors(step.locks))
            << Inhibitors() << " locks; held here: " << SystemPowerWatcher::IsHoldingSleepLock();
    }
}

TEST_F(SystemPowerWatcherTest, OnlyLogindsOwnSignalsCount)
{
    // Another program on the bus sends a signal that looks like logind's.
    QDBusConnection other =
        QDBusConnection::connectToBus(mBus.Address(), QStringLiteral("power-test-impostor"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage fake = QDBusMessage::createSignal(kLogindPath, kManager, QStringLiteral("PrepareForSleep"));
    fake << true;
    ASSERT_TRUE(other.send(fake));
    // The daemon passes a connection's messages on in order: once it has answered this, the fake
    // signal is on its way to the watcher, ahead of the genuine one below.
    ASSERT_TRUE(other.interface()->isServiceRegistered(kLogind).value());
    // A genuine wake, sent after the fake one, is handled after it.
    ASSERT_TRUE(PrepareForSleep(false));
    ASSERT_TRUE(WaitForPosts(0, 1));
    EXPECT_EQ(mSleeps, 0);
    EXPECT_EQ(Inhibitors(), 1) << "the fake sleep released nothing";
    QDBusConnection::disconnectFromBus(QStringLiteral("power-test-impostor"));
}

TEST(SystemPowerWatcherWithoutLogind, SaysSoAndHoldsNothing)
{
    QV_REQUIRE_PRIVATE_BUS();
    PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    ScopedLogPreferences log({});
    SystemPowerWatcher::Start();
    EXPECT_FALSE(SystemPowerWatcher::IsRegistered());
    EXPECT_FALSE(SystemPowerWatcher::IsHoldingSleepLock());
    EXPECT_EQ(log.Lines()
                  .filter(QStringLiteral("Sleep and wake notifications are not available on this system"))
                  .size(),
              1);
    SystemPowerWatcher::ExecutionAllFinished(); // nothing held, nothing to do
}

} // namespace
