// The next-fire search shared by the clock triggers, the time-of-day trigger and its fire-time
// queue: approach steps, the ten-second reference rules, wakes and clock changes.
#include "ClockTriggerTestSupport.h"
#include "LogTestSupport.h"
#include "Triggers/TTimeTrigger.h"
#include "Triggers/TTimeTriggerManager.h"
#include "XCAF/XPropertyList.h"

namespace
{

using namespace ClockTriggerTests;
using DC = DateCalculations;

struct Wall
{
    int year, month, day, hour, minute, second;
    TTriggerTime At() const { return Local(year, month, day, hour, minute, second); }
};

TEST(TriggerTimes, NextFireTable)
{
    struct Case
    {
        const char* what;
        const char* zone;
        Wall from;
        uint16_t days;
        int8_t hour, minute;
        std::optional<Wall> expected; // nullopt: never
        int64_t seconds = -1;         // the distance, where it matters
    };
    // clang-format off
    const Case cases[] = {
        {"every day from midnight", "Europe/Berlin", {2021, 3, 1, 0, 0, 0}, 127, 8, 30, Wall{2021, 3, 1, 8, 30, 0}, 30600},
        {"every day from noon", "Europe/Berlin", {2021, 3, 1, 12, 0, 0}, 127, 8, 30, Wall{2021, 3, 2, 8, 30, 0}, 73800},
        {"exactly the target second", "America/New_York", {2021, 3, 1, 8, 30, 0}, 127, 8, 30, Wall{2021, 3, 1, 8, 30, 0}, 0},
        {"one second after", "America/New_York", {2021, 3, 1, 8, 30, 1}, 127, 8, 30, Wall{2021, 3, 2, 8, 30, 0}},
        {"Sunday only from a Monday morning", "Europe/Berlin", {2021, 3, 1, 7, 0, 0}, 64, 8, 30, Wall{2021, 3, 7, 8, 30, 0}},
        {"working days from a Saturday", "Europe/Berlin", {2021, 3, 6, 9, 0, 0}, 31, 8, 30, Wall{2021, 3, 8, 8, 30, 0}},
        {"no day", "Europe/Berlin", {2021, 3, 1, 7, 0, 0}, 0, 8, 30, std::nullopt},
        // The calendar day across the clocks going forward is 23 hours long.
        {"across spring forward", "America/New_York", {2021, 3, 13, 12, 0, 0}, 127, 8, 30, Wall{2021, 3, 14, 8, 30, 0}, 70200},
        {"across spring forward", "Europe/Berlin", {2021, 3, 27, 12, 0, 0}, 127, 8, 30, Wall{2021, 3, 28, 8, 30, 0}, 70200},
        // ... and across the clocks going back 25 hours.
        {"across fall back", "America/New_York", {2021, 11, 6, 12, 0, 0}, 127, 8, 30, Wall{2021, 11, 7, 8, 30, 0}, 77400},
        {"across fall back", "Europe/Berlin", {2021, 10, 30, 12, 0, 0}, 127, 8, 30, Wall{2021, 10, 31, 8, 30, 0}, 77400},
        // A time in the skipped hour: the calendar reads it with the offset before the change,
        // an hour later on the wall clock, and still after the search start.
        {"in the lost hour", "America/New_York", {2021, 3, 14, 0, 0, 0}, 127, 2, 30, Wall{2021, 3, 14, 3, 30, 0}, 9000},
        {"in the lost hour", "Europe/Berlin", {2021, 3, 28, 0, 0, 0}, 127, 2, 30, Wall{2021, 3, 28, 3, 30, 0}, 9000},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + " in " + c.zone);
        const ScopedTimeZone zone(c.zone);
        const TTriggerTime from = c.from.At();
        const TTriggerTime next = TTimeTriggerTimesTimeOfNextFireFor(from, DC::GetComponents(double(from)),
                                                                     c.days, c.hour, c.minute);
        if (!c.expected)
        {
            EXPECT_EQ(next, kTriggerTimeNever);
            continue;
        }
        EXPECT_EQ(Display(next), Display(c.expected->At()));
        EXPECT_GE(next, from);
        if (c.seconds >= 0)
        {
            EXPECT_EQ(next - from, c.seconds);
        }
    }
}

TEST(TriggerTimes, ARepeatedHourFiresOnceThatNight)
{
    struct Case
    {
        const char* zone;
        Wall evening; // before the night the clocks go back
        int8_t hour;  // in the hour that comes twice
    };
    const Case cases[] = {{"America/New_York", {2021, 11, 6, 23, 0, 0}, 1},
                          {"Europe/Berlin", {2021, 10, 30, 23, 0, 0}, 2}};
    for (const auto& [name, wall, hour] : cases)
    {
        SCOPED_TRACE(name);
        const ScopedTimeZone zone(name);
        const TTriggerTime evening = wall.At();
        const TTriggerTime first =
            TTimeTriggerTimesTimeOfNextFireFor(evening, DC::GetComponents(double(evening)), 127, hour, 30);
        const DC::Components at = DC::GetComponents(double(first));
        EXPECT_EQ(at.hour, hour);
        EXPECT_EQ(at.minute, 30);
        EXPECT_EQ(at.day, DC::GetComponents(double(evening)).day + 1);
        // The queue searches again from one second after a firing: the next one is a day later.
        const TTriggerTime second = TTimeTriggerTimesTimeOfNextFireFor(
            first + 1, DC::GetComponents(double(first + 1)), 127, hour, 30);
        EXPECT_EQ(DC::GetComponents(double(second)).hour, hour);
        EXPECT_GE(second - first, 86400);
        EXPECT_LE(second - first, 86400 + 3600);
    }
}

TEST(TriggerTimes, ACandidateBeforeTheStartFallsBackToTheNextWholeHour)
{
    // The components say 08:00 while the search starts two hours later, as when the calendar
    // placed a wall-clock time before the start: the next whole hour after the start is used.
    const ScopedLogPreferences log({});
    const TTriggerTime eight = Local(2021, 3, 1, 8, 0);
    const TTriggerTime from = eight + 7200 + 125;
    const TTriggerTime next =
        TTimeTriggerTimesTimeOfNextFireFor(from, DC::GetComponents(double(eight)), 127, 8, 30);
    EXPECT_EQ(next, from / 3600 * 3600 + 3600);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join('\n').contains(
        QStringLiteral("TimeOfNextFireFor time is within lost daylight saving hour")));
}

TEST(TriggerTimes, StoredKeysLoadWithTheirRulesAndAreAllWritten)
{
    struct Case
    {
        const char* what;
        QVariantMap keys;
        int hour, minute, days;
    };
    // clang-format off
    const Case cases[] = {
        {"no keys", {}, 8, 30, 127},
        {"set", {{"TimeHour", qint64(21)}, {"TimeMinutes", qint64(5)}, {"WhichDays", qint64(96)}}, 21, 5, 96},
        {"out of range", {{"TimeHour", qint64(200)}, {"TimeMinutes", qint64(-129)}, {"WhichDays", qint64(70000)}}, 8, 30, 127},
        {"wrong types", {{"TimeHour", QStringLiteral("9")}, {"TimeMinutes", true}, {"WhichDays", 3.0}}, 8, 30, 127},
        {"high day bits are dropped", {{"WhichDays", qint64(0x1FF)}}, 8, 30, 127},
        {"no day", {{"WhichDays", qint64(0)}}, 8, 30, 0},
        {"out of the clock's range", {{"TimeHour", qint64(25)}, {"TimeMinutes", qint64(-1)}}, 25, -1, 127},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVariantMap entry = c.keys;
        entry.insert(QStringLiteral("MacroTriggerType"), QStringLiteral("Time"));
        entry.insert(QStringLiteral("ExecuteType"), QStringLiteral("Time"));
        const std::unique_ptr<TBaseTrigger> loaded = TBaseTrigger::CreateFromPropertyList(entry);
        const auto* trigger = dynamic_cast<const TTimeTrigger*>(loaded.get());
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->GetHour(), c.hour);
        EXPECT_EQ(trigger->GetMinute(), c.minute);
        EXPECT_EQ(trigger->GetDayBits(), c.days);
        const QVariantMap saved = trigger->CopyToPropertyList();
        EXPECT_EQ(saved.size(), 5);
        EXPECT_TRUE(PlistEqual(saved.value("TimeHour"), qint64(c.hour)));
        EXPECT_TRUE(PlistEqual(saved.value("TimeMinutes"), qint64(c.minute)));
        EXPECT_TRUE(PlistEqual(saved.value("WhichDays"), qint64(c.days)));
        EXPECT_EQ(trigger->Clone()->CopyToPropertyList(), saved);
    }
}

TEST(TriggerTimes, DescriptionsAndOrder)
{
    TTimeTrigger early;
    early.SetTime(7, 5);
    early.SetDayBits(96);
    EXPECT_EQ(early.GetShortDescription(), QStringLiteral("7:05"));
    EXPECT_TRUE(early.GetDescription().contains(QStringLiteral("Weekends")))
        << early.GetDescription().toStdString();
    EXPECT_FALSE(early.GetMediumDescription(false).isEmpty());
    TTimeTrigger late;
    late.SetTime(9, 0);
    EXPECT_LT(early.CompareWith(late), 0);
    EXPECT_GT(late.CompareWith(early), 0);
    TTimeTrigger sameTime;
    sameTime.SetTime(7, 5);
    EXPECT_GT(sameTime.CompareWith(early), 0); // same text, more days
}

// ---- The queue

class TimeQueue : public ClockTriggerTest
{
protected:
    std::unique_ptr<Recording<TTimeTrigger>> Add(int8_t hour, int8_t minute, uint16_t days = 127,
                                                 const char* name = "")
    {
        auto trigger = std::make_unique<Recording<TTimeTrigger>>();
        trigger->SetTime(hour, minute);
        trigger->SetDayBits(days);
        trigger->name = QString::fromLatin1(name);
        trigger->Register();
        return trigger;
    }
    static TTimeTriggerManager::Times& Times() { return TTimeTriggerManager::GetManager()->GetTimes(); }
    static std::optional<TTriggerTime> TimeOf(const TTimeTrigger& trigger)
    {
        return Times().TimeOf(&trigger);
    }
    void SetTime(TTriggerTime time) { mClock->SetAbsoluteTime(double(time)); }
};

TEST_F(TimeQueue, TheTimerApproachesInStepsAndAPastTimeFiresAtOnce)
{
    struct Case
    {
        Wall now;
        double delay;
        bool approaching;
    };
    // clang-format off
    const Case cases[] = {
        {{2021, 3, 1, 5, 30, 0}, 9000, true},  // 3 h away: wake 30 min before
        {{2021, 3, 1, 8, 20, 0}, 540, true},   // 10 min away: wake 1 min before
        {{2021, 3, 1, 8, 28, 30}, 90, false},  // 90 s away: the time itself
        {{2021, 3, 1, 8, 30, 5}, 0.01, false}, // just past: at once
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Display(c.now.At()).toStdString());
        SetTime(c.now.At());
        const auto trigger = Add(8, 30);
        EXPECT_DOUBLE_EQ(Times().FireDelay(), c.delay);
        EXPECT_EQ(Times().IsApproaching(), c.approaching);
        trigger->UnRegister();
        // The last one gone, the timer is disarmed.
        EXPECT_TRUE(IsForeverTime(Times().FireDelay()));
    }
}

TEST_F(TimeQueue, AFarTimeFiresExactlyOnceAtItsSecondAfterThreeWakeUps)
{
    SetTime(Local(2021, 3, 1, 5, 0));
    QStringList order;
    auto first = Add(8, 30, 127, "first");
    auto second = Add(8, 30, 127, "second");
    auto other = Add(9, 0, 127, "other");
    first->order = second->order = other->order = &order;
    AdvanceTo(Local(2021, 3, 1, 8, 29, 59));
    EXPECT_TRUE(first->fires.isEmpty());
    AdvanceTo(Local(2021, 3, 1, 8, 30, 0));
    // Both in one event, in the order they were added, with the empty text as the value.
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    EXPECT_EQ(first->fires, QList<TTriggerTime>{Local(2021, 3, 1, 8, 30)});
    EXPECT_EQ(first->values, QStringList{QString("")});
    EXPECT_EQ(TimeOf(*first), Local(2021, 3, 2, 8, 30));
    AdvanceTo(Local(2021, 3, 2, 8, 29, 0));
    EXPECT_EQ(order, (QStringList{"first", "second", "other"}));
    EXPECT_EQ(first->fires.size(), 1);
}

TEST_F(TimeQueue, TheTenSecondReferenceRules)
{
    // Registered five seconds after its time: fires at once, and only once.
    SetTime(Local(2021, 3, 1, 8, 30, 5));
    auto late = Add(8, 30);
    mClock.Advance(0.01);
    EXPECT_EQ(late->fires.size(), 1);
    EXPECT_EQ(TimeOf(*late), Local(2021, 3, 2, 8, 30));
    // Another registered at the same moment now waits: the last firing was 08:30:00.
    auto sameMoment = Add(8, 30);
    EXPECT_EQ(TimeOf(*sameMoment), Local(2021, 3, 2, 8, 30));
    // Registered again three seconds after it fired (macros reloaded): waits for the next day.
    late->UnRegister();
    late->Register();
    EXPECT_EQ(TimeOf(*late), Local(2021, 3, 2, 8, 30));
    mClock.Advance(60);
    EXPECT_EQ(late->fires.size(), 1);
    EXPECT_TRUE(sameMoment->fires.isEmpty());
}

TEST_F(TimeQueue, FifteenSecondsLateWaitsForTheNextDay)
{
    SetTime(Local(2021, 3, 1, 8, 30, 15));
    auto trigger = Add(8, 30);
    EXPECT_EQ(TimeOf(*trigger), Local(2021, 3, 2, 8, 30));
    auto never = Add(8, 30, 0);
    EXPECT_FALSE(TimeOf(*never));
    EXPECT_EQ(Times().Count(), 1u);
}

TEST_F(TimeQueue, AWakeOrAClockChangeSkipsTheMissedTimes)
{
    for (const char* name : {"QV_SystemPowerWake", "QV_SystemClockDidChange"})
    {
        SCOPED_TRACE(name);
        SetTime(Local(2021, 3, 1, 8, 0));
        auto missed = Add(8, 30);
        auto later = Add(11, 0);
        // Asleep from 08:00 to 10:00: the wall clock jumps, the timer's delay has not run.
        SetTime(Local(2021, 3, 1, 10, 0));
        Times().NotificationCallback(QString::fromLatin1(name), std::nullopt);
        EXPECT_EQ(TimeOf(*missed), Local(2021, 3, 2, 8, 30));
        EXPECT_EQ(TimeOf(*later), Local(2021, 3, 1, 11, 0));
        AdvanceTo(Local(2021, 3, 1, 11, 0));
        EXPECT_TRUE(missed->fires.isEmpty());
        EXPECT_EQ(later->fires.size(), 1);
        // Other names change nothing.
        Times().NotificationCallback(QStringLiteral("QV_SomethingElse"), std::nullopt);
        EXPECT_EQ(TimeOf(*missed), Local(2021, 3, 2, 8, 30));
        missed->UnRegister();
        later->UnRegister();
    }
}

TEST_F(TimeQueue, AWakeWithinTenSecondsOfTheTimeStillFiresIt)
{
    SetTime(Local(2021, 3, 1, 8, 0));
    auto trigger = Add(8, 30);
    SetTime(Local(2021, 3, 1, 8, 30, 8));
    Times().NotificationCallback(QStringLiteral("QV_SystemPowerWake"), std::nullopt);
    EXPECT_EQ(TimeOf(*trigger), Local(2021, 3, 1, 8, 30));
    mClock.Advance(0.01);
    EXPECT_EQ(trigger->fires.size(), 1);
}

TEST_F(TimeQueue, TerminateMakesTheQueueInert)
{
    SetTime(Local(2021, 3, 1, 8, 29));
    auto trigger = Add(8, 30);
    TTriggerManagerDomain::Terminate();
    EXPECT_TRUE(IsForeverTime(Times().FireDelay()));
    mClock.Advance(120);
    EXPECT_TRUE(trigger->fires.isEmpty());
}

} // namespace
