// The cron trigger: matching a minute (days, weekdays, either or both, days from the end), the
// earliest next match, and its manager, which tests each minute once.
#include "ClockTriggerTestSupport.h"
#include "Triggers/TCronTrigger.h"
#include "Triggers/TCronTriggerManager.h"
#include "XCAF/XPropertyList.h"

namespace
{

using namespace ClockTriggerTests;
using DC = DateCalculations;

DC::Components Minute(int year, int month, int day, int hour, int minute)
{
    return DC::GetComponents(double(Local(year, month, day, hour, minute)));
}

std::unique_ptr<TCronTrigger> Cron(const QString& text)
{
    auto trigger = std::make_unique<TCronTrigger>();
    trigger->SetCronText(text);
    return trigger;
}

TEST(CronTrigger, MatchingTable)
{
    struct Case
    {
        const char* text;
        DC::Components minute;
        bool fires;
    };
    // 2021-03-01 and 2021-03-08 are Mondays; 2017-01-31 is a Tuesday.
    // clang-format off
    const Case cases[] = {
        // Day or weekday.
        {"0 9 1-7 * 1 *", Minute(2021, 3, 3, 9, 0), true},
        {"0 9 1-7 * 1 *", Minute(2021, 3, 8, 9, 0), true},
        {"0 9 1-7 * 1 *", Minute(2021, 3, 10, 9, 0), false},
        {"0 9 1-7 * 1 *", Minute(2021, 3, 3, 9, 1), false},
        {"0 9 1-7 * 1 *", Minute(2021, 3, 3, 10, 0), false},
        // Day and weekday.
        {"0 9 1-7 * +1 *", Minute(2021, 3, 1, 9, 0), true},
        {"0 9 1-7 * +1 *", Minute(2021, 3, 3, 9, 0), false},
        {"0 9 1-7 * +1 *", Minute(2021, 3, 8, 9, 0), false},
        // The last day of every month.
        {"0 0 -1 * * *", Minute(2021, 1, 31, 0, 0), true},
        {"0 0 -1 * * *", Minute(2021, 2, 28, 0, 0), true},
        {"0 0 -1 * * *", Minute(2020, 2, 29, 0, 0), true},
        {"0 0 -1 * * *", Minute(2020, 2, 28, 0, 0), false},
        {"0 0 -1 * * *", Minute(2021, 4, 30, 0, 0), true},
        {"0 0 -1 * * *", Minute(2021, 4, 29, 0, 0), false},
        {"0 0 -1 * * *", Minute(2021, 12, 31, 0, 0), true},
        // The default never fires: 31 January 2017 was not a Monday.
        {"0 0 -1 1 +1 2017", Minute(2017, 1, 31, 0, 0), false},
        {"0 0 -1 1 1 2017", Minute(2017, 1, 31, 0, 0), true},
        // Months, years, names.
        {"30 12 * JUN-AUG MON-FRI", Minute(2021, 7, 5, 12, 30), true},
        {"30 12 * JUN-AUG MON-FRI", Minute(2021, 9, 6, 12, 30), false},
        {"30 12 * * * 2022", Minute(2021, 7, 5, 12, 30), false},
        {"@daily", Minute(2021, 7, 5, 0, 0), true},
        {"@hourly", Minute(2021, 7, 5, 13, 1), false},
        // Broken texts never match.
        {"nonsense", Minute(2021, 3, 1, 0, 0), false},
        {"", Minute(2021, 3, 1, 0, 0), false},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + DC::DebugDisplayDate(c.minute).toStdString());
        EXPECT_EQ(Cron(QString::fromLatin1(c.text))->CheckFire(c.minute), c.fires);
    }
}

TEST(CronTrigger, EarliestNextMatch)
{
    // clang-format off
    const std::tuple<const char*, DC::Components, double> cases[] = {
        {"*/5 9-17 * * *", Minute(2021, 3, 1, 10, 7), 60},          // this hour could match
        {"*/5 9-17 * * *", Minute(2021, 3, 1, 18, 20), 3600 - 1200}, // the next hour
        {"0 9 * * 2", Minute(2021, 3, 1, 10, 7), 86400 - 36000 - 420}, // not today: midnight
        {"not cron", Minute(2021, 3, 1, 10, 7), 999999999},
    };
    // clang-format on
    for (const auto& [text, minute, seconds] : cases)
        EXPECT_EQ(Cron(QString::fromLatin1(text))->TimeTilNextFireAtOrAfter(minute), seconds) << text;
}

TEST(CronTrigger, TheTextIsParsedLazilyAndStoredUnderCron)
{
    auto trigger = Cron(QStringLiteral("0 9 * * *"));
    EXPECT_FALSE(trigger->IsBroken());
    trigger->SetCronText(QStringLiteral("0 99 * * *"));
    EXPECT_TRUE(trigger->IsBroken());
    EXPECT_EQ(trigger->CopyToPropertyList().value("Cron"), QVariant(QStringLiteral("0 99 * * *")));
    EXPECT_TRUE(trigger->Clone()->CopyToPropertyList() == trigger->CopyToPropertyList());
    // A missing or non-text key loads as the empty text.
    const std::unique_ptr<TBaseTrigger> loaded = TBaseTrigger::CreateFromPropertyList(
        QVariantMap{{"MacroTriggerType", QStringLiteral("Cron")}, {"Cron", qint64(5)}});
    EXPECT_EQ(loaded->CopyToPropertyList().value("Cron"), QVariant(QString()));
    const std::unique_ptr<TBaseTrigger> defaults =
        TBaseTrigger::CreateFromPropertyList(QVariantMap{{"MacroTriggerType", QStringLiteral("Cron")}});
    EXPECT_EQ(defaults->CopyToPropertyList().value("Cron"), QVariant(QString()));
    EXPECT_EQ(TCronTrigger().GetCronText(), QStringLiteral("0 0 -1 1 +1 2017"));
}

// ---- The manager

class CronManager : public ClockTriggerTest
{
protected:
    // 08:59:30 on Monday 1 March 2021.
    CronManager() : ClockTriggerTest(Local(2021, 3, 1, 8, 59, 30)) {}

    std::unique_ptr<Recording<TCronTrigger>> Add(const char* text)
    {
        auto trigger = std::make_unique<Recording<TCronTrigger>>();
        trigger->SetCronText(QString::fromLatin1(text));
        trigger->Register();
        return trigger;
    }
    static TCronTriggerManager& Manager() { return *TCronTriggerManager::GetManager(); }
};

TEST_F(CronManager, FiresTwoSecondsIntoAMatchingMinuteWithTheMinuteAsValue)
{
    auto nine = Add("0 9 * * *");
    TTriggerManagerDomain::DidAdjustMacros();
    // The next hour is 30 s away: the timer runs 2 s after it.
    EXPECT_DOUBLE_EQ(Manager().FireDelay(), 32);
    AdvanceTo(Local(2021, 3, 1, 9, 0, 1));
    EXPECT_TRUE(nine->fires.isEmpty());
    AdvanceTo(Local(2021, 3, 1, 9, 0, 2));
    EXPECT_EQ(nine->values, QStringList{"2021-03-01 09:00"});
    // Hour 9 could match again: every minute through the hour.
    EXPECT_DOUBLE_EQ(Manager().FireDelay(), 60);
    // Each minute is tested once, however often the manager resets.
    Manager().ResetTimer();
    Manager().NotificationCallback(QStringLiteral("QV_SystemClockDidChange"), std::nullopt);
    EXPECT_EQ(nine->fires.size(), 1);
    AdvanceTo(Local(2021, 3, 2, 9, 0, 2));
    EXPECT_EQ(nine->values, (QStringList{"2021-03-01 09:00", "2021-03-02 09:00"}));
}

TEST_F(CronManager, WithoutTriggersOrWithBrokenOnesTheTimerWaitsAboutForever)
{
    // Loading macros without a cron trigger leaves the timer idle.
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_EQ(Manager().FireDelay(), kForeverTimeInterval);
    Manager().ResetTimer();
    EXPECT_DOUBLE_EQ(Manager().FireDelay(), 0.9 * (999999999.0 - 30 + 2));
    // A broken entry does not delay the others.
    auto broken = Add("not a cron text");
    auto hourly = Add("15 * * * *");
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_DOUBLE_EQ(Manager().FireDelay(), 32);
    AdvanceTo(Local(2021, 3, 1, 9, 15, 2));
    EXPECT_EQ(hourly->fires.size(), 1);
    EXPECT_TRUE(broken->fires.isEmpty());
}

TEST_F(CronManager, TheMinuteOfStartingIsNeverTested)
{
    // Created during 08:59, which counts as tested: a trigger for 08:59 waits for tomorrow.
    auto now = Add("59 8 * * *");
    TTriggerManagerDomain::DidAdjustMacros();
    AdvanceTo(Local(2021, 3, 1, 9, 30));
    EXPECT_TRUE(now->fires.isEmpty());
    // Registered in a minute not yet tested, it fires at the next reset.
    mClock->SetAbsoluteTime(double(Local(2021, 3, 1, 9, 45, 10)));
    auto quarter = Add("45 9 * * *");
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_EQ(quarter->values, QStringList{"2021-03-01 09:45"});
}

TEST_F(CronManager, TheMinuteOfStartingIsTheOneTheManagerWasMadeInNotTheFirstReset)
{
    // Nothing resets the timer until 09:45:10; the minute held as tested is still 08:59.
    mClock->SetAbsoluteTime(double(Local(2021, 3, 1, 9, 45, 10)));
    auto quarter = Add("45 9 * * *");
    auto start = Add("59 8 * * *");
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_EQ(quarter->values, QStringList{"2021-03-01 09:45"});
    EXPECT_TRUE(start->fires.isEmpty());
}

TEST_F(CronManager, MinutesMissedAsleepAreNotCaughtUp)
{
    auto lunch = Add("30 12 * * *");
    TTriggerManagerDomain::DidAdjustMacros();
    AdvanceTo(Local(2021, 3, 1, 12, 0));
    // Asleep from 12:00 to 13:00.
    mClock->SetAbsoluteTime(double(Local(2021, 3, 1, 13, 0, 0)));
    Manager().NotificationCallback(QStringLiteral("QV_SystemPowerWake"), std::nullopt);
    AdvanceTo(Local(2021, 3, 2, 12, 29));
    EXPECT_TRUE(lunch->fires.isEmpty());
    AdvanceTo(Local(2021, 3, 2, 12, 31));
    EXPECT_EQ(lunch->values, QStringList{"2021-03-02 12:30"});
}

} // namespace
