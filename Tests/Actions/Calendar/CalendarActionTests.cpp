// Create Calendar Event through the real executor: every check before the calendar store, with
// TIME() from the test clock, then the store. The store of this system has no calendars, so a
// valid event fails clearly; a store of the test's own shows the event the action would add.
#include <gtest/gtest.h>

#include "Actions/Calendar/ACreateCalendarEvent.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Defines/QVPreferences.h"
#include "Platform/CalendarStore.h"
#include "TestSupport.h"

namespace CalendarActionTests
{
const QString kNoCalendars =
    QStringLiteral("Create Calendar Event failed, calendars are not available on this system");

QVariantMap Event(const QVariantMap& changes)
{
    QVariantMap event{{"MacroActionType", "CreateCalendarEvent"},
                      {"Calendar", "Work"},
                      {"Title", "Meeting"},
                      {"Location", ""},
                      {"StartDate", "TIME()+3600"},
                      {"EndDate", "2"},
                      {"DurationKind", "Hours"},
                      {"AllDay", false},
                      {"RecurringKind", "None"},
                      {"URL", ""},
                      {"Description", ""},
                      {"Alarm", ""},
                      {"AlarmKind", "Minutes"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        event.insert(it.key(), it.value());
    return event;
}

// A store with calendars, which records what is saved.
class RecordingStore final : public Platform::CalendarStore
{
public:
    explicit RecordingStore(std::vector<Platform::CalendarEvent>& saved) : mSaved(saved) {}
    bool IsAvailable() const override { return true; }
    void RequestAccess(std::function<void(bool, const QString&)> answered) override { answered(true, QString()); }
    QStringList EventCalendars() const override { return {QStringLiteral("Home"), QStringLiteral("Work")}; }
    QVResult<void> Save(const Platform::CalendarEvent& event) override
    {
        mSaved.push_back(event);
        return {};
    }

private:
    std::vector<Platform::CalendarEvent>& mSaved;
};

class CalendarEventTest : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        // 1 January 2026, 00:00 UTC.
        mClock->SetAbsoluteTime(1767225600 - 978307200);
    }
    void TearDown() override
    {
        Platform::CalendarStore::SetMaker({});
        VariableActionFixture::TearDown();
    }
    void UseRecordingStore()
    {
        Platform::CalendarStore::SetMaker([this] { return std::make_unique<RecordingStore>(mSaved); });
    }

    static constexpr double kNow = 1767225600;
    std::vector<Platform::CalendarEvent> mSaved;
};

TEST_F(CalendarEventTest, EachCheckFailsWithItsOwnMessageBeforeTheStore)
{
    const struct
    {
        const char* name;
        QVariantMap changes;
        QString failure;
    } cases[] = {
        {"a valid event", {}, kNoCalendars},
        {"no calendar", {{"Calendar", ""}}, "Create Calendar Event failed, no calendar specified"},
        {"end equal to start", {{"DurationKind", "EndDate"}, {"EndDate", "TIME()+3600"}},
         "Create Calendar Event failed because end time “TIME()+3600” is not after start time “TIME()+3600”"},
        {"end before start", {{"EndDate", "-1"}},
         "Create Calendar Event failed because end time “-1” is not after start time “TIME()+3600”"},
        {"end as a date", {{"DurationKind", "EndDate"}, {"EndDate", "TIME()+7200"}}, kNoCalendars},
        {"alarm of ten days", {{"Alarm", "10"}, {"AlarmKind", "Days"}}, kNoCalendars},
        {"alarm past ten days", {{"Alarm", "10.001"}, {"AlarmKind", "Days"}},
         "Create Calendar Event failed because alarm is too large"},
        {"alarm of 240 hours", {{"Alarm", " 240 "}, {"AlarmKind", "Hours"}}, kNoCalendars},
        {"negative alarm", {{"Alarm", "-1"}, {"AlarmKind", "Minutes"}},
         "Create Calendar Event failed because alarm time is negative"},
        {"alarm at the start", {{"Alarm", "0"}}, kNoCalendars},
        {"alarm not a number", {{"Alarm", "1,2"}}, "Create Calendar Event failed to evaluate alarm “1,2”"},
        {"start not a number", {{"StartDate", "TIME("}},
         "Create Calendar Event failed to evaluate start date “TIME(”"},
        {"start 400 days ago", {{"StartDate", "TIME()-400*86400"}},
         "Create Calendar Event failed because start time is too far in the past “TIME()-400*86400”"},
        {"start 3000 days ahead", {{"StartDate", "TIME()+3000*86400"}}, kNoCalendars},
        {"start 4000 days ahead", {{"StartDate", "TIME()+4000*86400"}},
         "Create Calendar Event failed because start time is too far in the future “TIME()+4000*86400”"},
        {"end not a number", {{"EndDate", "x+"}}, "Create Calendar Event failed to evaluate end date “x+”"},
        {"end too far ahead", {{"StartDate", "TIME()+3690*86400"}, {"EndDate", "20"}, {"DurationKind", "Days"}},
         "Create Calendar Event failed because end time is too far in the future “20”"},
        {"end too far back", {{"StartDate", "TIME()-360*86400"}, {"DurationKind", "EndDate"}, {"EndDate", "0"}},
         "Create Calendar Event failed because end time is too far in the past “0”"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunAction(Event(c.changes)), c.failure);
    }
}

TEST_F(CalendarEventTest, TheWindowFollowsItsPreferences)
{
    QVPreferences::Set(QVPreferences::kCreateCalendarEventHighID, 86400.0);
    QVPreferences::Set(QVPreferences::kCreateCalendarEventLowID, 60.0);
    EXPECT_EQ(ACreateCalendarEvent::CheckAllowableDate(kNow + 86400), ACreateCalendarEvent::DateCheck::Acceptable);
    EXPECT_EQ(ACreateCalendarEvent::CheckAllowableDate(kNow + 86401),
              ACreateCalendarEvent::DateCheck::TooFarInTheFuture);
    EXPECT_EQ(ACreateCalendarEvent::CheckAllowableDate(kNow - 61), ACreateCalendarEvent::DateCheck::TooFarInThePast);
    EXPECT_EQ(RunAction(Event({{"StartDate", "TIME()+2*86400"}})),
              "Create Calendar Event failed because start time is too far in the future “TIME()+2*86400”");
    QVPreferences::Remove(QVPreferences::kCreateCalendarEventHighID);
    QVPreferences::Remove(QVPreferences::kCreateCalendarEventLowID);
}

TEST_F(CalendarEventTest, AStoreWithCalendarsGetsTheEventAsComputed)
{
    UseRecordingStore();
    Put(QStringLiteral("Where"), QStringLiteral("Room 4"));
    EXPECT_EQ(RunAction(Event({{"Title", ""},
                               {"Location", "%Variable%Where%"},
                               {"Description", "Agenda"},
                               {"URL", "https://example.org/a b"},
                               {"RecurringKind", "Fortnightly"},
                               {"Alarm", "1.5"},
                               {"AlarmKind", "Hours"}})),
              std::nullopt);
    ASSERT_EQ(mSaved.size(), 1u);
    const Platform::CalendarEvent& event = mSaved[0];
    EXPECT_EQ(event.calendar, QStringLiteral("Work"));
    EXPECT_EQ(event.title, QStringLiteral("Untitled"));
    EXPECT_EQ(event.start, kNow + 3600);
    // Two hours.
    EXPECT_EQ(event.end, kNow + 3 * 3600);
    EXPECT_EQ(event.location, QStringLiteral("Room 4"));
    EXPECT_EQ(event.notes, QStringLiteral("Agenda"));
    EXPECT_EQ(event.recurrence, Platform::CalendarRecurrence::Weekly);
    EXPECT_EQ(event.interval, 2);
    EXPECT_EQ(event.alarmMinutesBefore, 90);
    EXPECT_FALSE(event.url.has_value());

    // The calendar's title exactly as written: another case is another calendar.
    EXPECT_EQ(RunAction(Event({{"Calendar", "work"}})), "Create Calendar Event failed, calendar “work” not found");
    EXPECT_EQ(mSaved.size(), 1u);
}

TEST(CalendarEventKeys, EachKindIsRequiredAndTheAlarmIsTrimmed)
{
    for (const char* key : {"DurationKind", "RecurringKind", "AlarmKind"})
    {
        SCOPED_TRACE(key);
        QVariantMap stored = Event({});
        stored.remove(QLatin1String(key));
        EXPECT_THROW(ACreateCalendarEvent().InitializeFromDictionary(stored), XException);
        stored.insert(QLatin1String(key), QStringLiteral("Sometimes"));
        EXPECT_THROW(ACreateCalendarEvent().InitializeFromDictionary(stored), XException);
    }
    ACreateCalendarEvent event;
    event.InitializeFromDictionary({{"DurationKind", "Days"}, {"RecurringKind", "Yearly"}, {"AlarmKind", "Hours"},
                                    {"Alarm", "  5 \n"}, {"Title", 3}, {"AllDay", 1}});
    EXPECT_EQ(event.GetAlarm(), QStringLiteral("5"));
    EXPECT_EQ(event.GetTitle(), QStringLiteral("New Event"));
    EXPECT_FALSE(event.GetAllDay());
    EXPECT_EQ(event.GetStartDate(), QStringLiteral("TIME(YEAR(),MONTH(),DAY()+1,9,0,0)-GMTOFFSET()"));
    QVariantMap saved;
    event.SaveToDictionary(saved);
    for (const char* key : {"Calendar", "Title", "Location", "StartDate", "EndDate", "DurationKind", "AllDay",
                            "RecurringKind", "URL", "Description", "Alarm", "AlarmKind"})
        EXPECT_TRUE(saved.contains(QLatin1String(key))) << key;
    EXPECT_EQ(saved.value("DurationKind"), QVariant(QStringLiteral("Days")));
    EXPECT_EQ(saved.value("RecurringKind"), QVariant(QStringLiteral("Yearly")));
    EXPECT_EQ(saved.value("AlarmKind"), QVariant(QStringLiteral("Hours")));
}

} // namespace CalendarActionTests
