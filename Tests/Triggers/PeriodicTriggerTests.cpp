// The periodic trigger: slots of a grid anchored at the window's start, the inclusive finish,
// windows past midnight, and missed slots skipped after a wake.
#include "ClockTriggerTestSupport.h"
#include "Triggers/TPeriodicTrigger.h"
#include "Triggers/TPeriodicTriggerManager.h"
#include "XCAF/XPropertyList.h"

namespace
{

using namespace ClockTriggerTests;

struct Window
{
    int8_t startHour, startMinute, finishHour, finishMinute;
    int32_t repeat;
    uint16_t days = 127;
};

std::unique_ptr<TPeriodicTrigger> Make(const Window& w)
{
    auto trigger = std::make_unique<TPeriodicTrigger>();
    trigger->SetWindow(w.startHour, w.startMinute, w.finishHour, w.finishMinute);
    trigger->SetRepeatTime(w.repeat);
    trigger->SetDayBits(w.days);
    return trigger;
}

TEST(PeriodicTrigger, WindowTable)
{
    const Window office{8, 30, 17, 30, 60};
    struct Case
    {
        const char* what;
        Window window;
        TTriggerTime from;
        TTriggerTime expected;
    };
    // 2021-03-01 is a Monday.
    // clang-format off
    const Case cases[] = {
        {"from midnight", office, Local(2021, 3, 1), Local(2021, 3, 1, 8, 30)},
        {"the start itself", office, Local(2021, 3, 1, 8, 30), Local(2021, 3, 1, 8, 30)},
        {"just after a slot", office, Local(2021, 3, 1, 8, 30, 1), Local(2021, 3, 1, 8, 31)},
        {"the finish is a slot", office, Local(2021, 3, 1, 17, 29, 30), Local(2021, 3, 1, 17, 30)},
        {"after the finish", office, Local(2021, 3, 1, 17, 30, 1), Local(2021, 3, 2, 8, 30)},
        {"not a day of the set", {8, 30, 17, 30, 60, 31}, Local(2021, 3, 6, 10, 0), Local(2021, 3, 8, 8, 30)},
        {"no day", {8, 30, 17, 30, 60, 0}, Local(2021, 3, 1, 10, 0), kTriggerTimeNever},
        // Start equal to the finish: a 24-hour window, whose slots after midnight end with the
        // first one.
        {"24 hours, before midnight", {8, 30, 8, 30, 60}, Local(2021, 3, 1, 23, 59, 1), Local(2021, 3, 2, 0, 0)},
        {"24 hours, after midnight", {8, 30, 8, 30, 60}, Local(2021, 3, 2, 0, 0, 1), Local(2021, 3, 2, 8, 30)},
        // A window past midnight.
        {"wrap, in the evening", {22, 0, 2, 0, 1800}, Local(2021, 3, 1, 23, 40), Local(2021, 3, 2, 0, 0)},
        {"wrap, after midnight", {22, 0, 2, 0, 1800}, Local(2021, 3, 2, 0, 10), Local(2021, 3, 2, 22, 0)},
        // An interval longer than the window: only the start.
        {"long interval, start", {8, 30, 9, 0, 7200}, Local(2021, 3, 1, 8, 0), Local(2021, 3, 1, 8, 30)},
        {"long interval, after", {8, 30, 9, 0, 7200}, Local(2021, 3, 1, 8, 30, 1), Local(2021, 3, 2, 8, 30)},
        {"grid from the start", {8, 0, 17, 0, 900}, Local(2021, 3, 1, 9, 1), Local(2021, 3, 1, 9, 15)},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto trigger = Make(c.window);
        EXPECT_EQ(Display(trigger->TimeOfNextFireAtOrAfter(c.from, double(c.from))), Display(c.expected));
    }
}

TEST(PeriodicTrigger, AcrossTheClocksGoingForwardTheWindowKeepsItsWallTimes)
{
    const ScopedTimeZone zone("Europe/Berlin");
    const auto trigger = Make({1, 0, 4, 0, 3600});
    // 02:00 does not exist that night; the slots are whole hours of real time from 01:00.
    const TTriggerTime from = Local(2021, 3, 28, 1, 0, 1);
    const TTriggerTime next = trigger->TimeOfNextFireAtOrAfter(from, double(from));
    EXPECT_EQ(next - Local(2021, 3, 28, 1, 0), 3600);
    EXPECT_EQ(DateCalculations::GetComponents(double(next)).hour, 3);
}

TEST(PeriodicTrigger, StoredKeys)
{
    QVariantMap entry{{"MacroTriggerType", QStringLiteral("Time")},
                      {"ExecuteType", QStringLiteral("While")},
                      {"TimeHour", qint64(9)},
                      {"TimeFinishMinutes", qint64(45)},
                      {"RepeatTime", qint64(0)},
                      {"WhichDays", qint64(0x3FF)}};
    const std::unique_ptr<TBaseTrigger> loaded = TBaseTrigger::CreateFromPropertyList(entry);
    ASSERT_TRUE(dynamic_cast<TPeriodicTrigger*>(loaded.get()));
    const QVariantMap saved = loaded->CopyToPropertyList();
    // clang-format off
    const std::pair<const char*, qint64> expected[] = {
        {"TimeHour", 9},     {"TimeMinutes", 30}, {"TimeFinishHour", 17}, {"TimeFinishMinutes", 45},
        {"RepeatTime", 60},  {"WhichDays", 127},
    };
    // clang-format on
    EXPECT_EQ(saved.size(), 8);
    for (const auto& [key, value] : expected)
        EXPECT_TRUE(PlistEqual(saved.value(key), value))
            << key << " " << saved.value(key).toString().toStdString();
    EXPECT_EQ(loaded->Clone()->CopyToPropertyList(), saved);
    EXPECT_EQ(loaded->GetShortDescription(), Make({8, 30, 17, 30, 60})->GetShortDescription());
}

class PeriodicQueue : public ClockTriggerTest
{
protected:
    static TPeriodicTriggerManager::Times& Times()
    {
        return TPeriodicTriggerManager::GetManager()->GetTimes();
    }
};

TEST_F(PeriodicQueue, FiresEverySlotThenSkipsThoseMissedAsleep)
{
    mClock->SetAbsoluteTime(double(Local(2021, 3, 1, 10, 0, 30)));
    Recording<TPeriodicTrigger> trigger;
    trigger.SetWindow(8, 30, 17, 30);
    trigger.SetRepeatTime(60);
    trigger.Register();
    EXPECT_EQ(Times().TimeOf(&trigger), Local(2021, 3, 1, 10, 1));
    AdvanceTo(Local(2021, 3, 1, 10, 3, 30));
    EXPECT_EQ(trigger.fires, (QList<TTriggerTime>{Local(2021, 3, 1, 10, 1), Local(2021, 3, 1, 10, 2),
                                                  Local(2021, 3, 1, 10, 3)}));
    // Asleep until 12:00:20: after the wake the next slot is 12:01, none of the missed ones.
    mClock->SetAbsoluteTime(double(Local(2021, 3, 1, 12, 0, 20)));
    Times().NotificationCallback(QStringLiteral("QV_SystemPowerWake"), std::nullopt);
    EXPECT_EQ(Times().TimeOf(&trigger), Local(2021, 3, 1, 12, 1));
    AdvanceTo(Local(2021, 3, 1, 12, 1));
    EXPECT_EQ(trigger.fires.size(), 4);
    EXPECT_EQ(trigger.fires.last(), Local(2021, 3, 1, 12, 1));

    Recording<TPeriodicTrigger> never;
    never.SetDayBits(0);
    never.Register();
    EXPECT_FALSE(Times().TimeOf(&never));
}

} // namespace
