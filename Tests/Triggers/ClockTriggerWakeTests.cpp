// The clock-driven trigger managers share their wake-ups: an idle engine holding time, periodic
// and cron triggers wakes no more than once a minute, and every trigger still fires when it
// would alone.
#include "ClockTriggerTestSupport.h"
#include "Triggers/TCronTrigger.h"
#include "Triggers/TPeriodicTrigger.h"
#include "Triggers/TTimeTrigger.h"

namespace
{

using namespace ClockTriggerTests;

// The test clock, counting every timer callback it runs.
class CountingClock final : public Platform::Clock
{
public:
    double EventTime() const override { return inner.EventTime(); }
    double AbsoluteTime() const override { return inner.AbsoluteTime(); }
    uint64_t MediaTime() const override { return inner.MediaTime(); }
    std::unique_ptr<Platform::ClockTimer> CreateMainTimer(std::function<void()> fire) override
    {
        return inner.CreateMainTimer(
            [this, fire = std::move(fire)]
            {
                ++wakeUps;
                fire();
            });
    }
    void Sleep(double seconds) override { inner.Sleep(seconds); }
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline) override
    {
        inner.WaitUntil(cv, lock, deadline);
    }
    bool IsVirtual() const override { return true; }

    Platform::TestClock inner;
    int wakeUps = 0;
};

class ClockTriggerWakeUps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Clock::Install(mClock);
        // 08:59:30 on Monday 1 March 2021.
        mClock->inner.SetAbsoluteTime(double(Local(2021, 3, 1, 8, 59, 30)));
        TTriggerManagerDomain::CreateTriggerManagers();
    }
    void TearDown() override
    {
        TTriggerManagerDomain::Terminate();
        Platform::Clock::Install(nullptr);
    }

    std::shared_ptr<CountingClock> mClock = std::make_shared<CountingClock>();
};

TEST_F(ClockTriggerWakeUps, AnIdleHourWakesAtMostOnceAMinuteAndEveryTriggerFiresOnTime)
{
    Recording<TTimeTrigger> time;
    time.SetTime(9, 45);
    Recording<TPeriodicTrigger> periodic;
    periodic.SetWindow(8, 30, 17, 30);
    periodic.SetRepeatTime(60);
    Recording<TCronTrigger> cron;
    cron.SetCronText(QStringLiteral("* * * * *"));
    TTriggerManagerDomain::WillAdjustMacros();
    time.Register();
    periodic.Register();
    cron.Register();
    TTriggerManagerDomain::DidAdjustMacros();

    mClock->wakeUps = 0;
    mClock->inner.Advance(3600);
    EXPECT_LE(mClock->wakeUps, 60);

    EXPECT_EQ(time.fires, QList<TTriggerTime>{Local(2021, 3, 1, 9, 45)});
    ASSERT_EQ(periodic.fires.size(), 60);
    ASSERT_EQ(cron.fires.size(), 60);
    for (int minute = 0; minute < 60; ++minute)
    {
        SCOPED_TRACE(minute);
        EXPECT_EQ(periodic.fires[minute], Local(2021, 3, 1, 9, minute));
        // Within the minute it tests, and only once.
        EXPECT_GE(cron.fires[minute], Local(2021, 3, 1, 9, minute));
        EXPECT_LE(cron.fires[minute], Local(2021, 3, 1, 9, minute, 2));
        EXPECT_EQ(cron.values[minute],
                  QStringLiteral("2021-03-01 09:%1").arg(minute, 2, 10, QLatin1Char('0')));
    }
}

} // namespace
