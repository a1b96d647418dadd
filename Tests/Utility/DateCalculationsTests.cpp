// Date arithmetic: weekday steps, calendar months in GMT, components in the local zone, and how
// plain additions and calendar additions differ across a daylight-saving change.
#include <gtest/gtest.h>

#include "DateTestSupport.h"
#include "Utility/Tokens/DateCalculations.h"

namespace
{

using DC = DateCalculations;

TEST(DateCalculationsTest, AddDOW)
{
    const ScopedTimeZone zone("GMT");
    const double wednesday = MomentUTC(2001, 1, 3, 10);
    const double monday = MomentUTC(2001, 1, 1, 10);
    const double day = 86400;
    const struct
    {
        const char* what;
        double moment;
        int direction;
        int step;
        double expected;
    } cases[] = {
        {"Wednesday, next Monday", wednesday, 1, 1, monday + 7 * day},
        {"Wednesday, the Monday after next", wednesday, 1, 2, monday + 14 * day},
        {"Wednesday, step 0 goes forwards", wednesday, 1, 0, monday + 7 * day},
        {"Monday, step 0 stays", monday, 1, 0, monday},
        {"Monday, step 1 is a week later", monday, 1, 1, monday + 7 * day},
        {"Wednesday, previous Monday", wednesday, -1, -1, monday},
        {"Wednesday, the Monday before that", wednesday, -1, -2, wednesday - 9 * day},
        {"Wednesday, step 0 goes backwards", wednesday, -1, 0, monday},
        {"Monday, step -1 is a week earlier", monday, -1, -1, monday - 7 * day},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DC::AddDOW(c.moment, 2, c.direction, c.step), c.expected);
    }
}

TEST(DateCalculationsTest, MonthsAndYearsInGMT)
{
    const ScopedTimeZone zone("GMT");
    EXPECT_EQ(DC::AddMonths(MomentUTC(2001, 1, 31), 1), MomentUTC(2001, 2, 28));
    EXPECT_EQ(DC::AddMonths(MomentUTC(2004, 1, 31, 13), 1), MomentUTC(2004, 2, 29, 13));
    EXPECT_EQ(DC::AddMonths(MomentUTC(2004, 3, 31), -1), MomentUTC(2004, 2, 29));
    EXPECT_EQ(DC::AddYears(MomentUTC(2004, 2, 29), 1), MomentUTC(2005, 2, 28));
    EXPECT_EQ(DC::DebugDisplayDate(0), QStringLiteral("2001-01-01 00:00:00"));
    EXPECT_EQ(DC::DebugDisplayDate(DC::Components{2014, 11, 12, 11, 22, 5}),
              QStringLiteral("2014-11-12 11:22:05"));
}

TEST(DateCalculationsTest, MonthsStayInGMTWhateverTheLocalZone)
{
    // 23:30 in New York on 31 January is already 1 February in GMT: a month later in GMT is
    // 1 March 04:30 GMT, not the end of February that a local calendar would give.
    const ScopedTimeZone zone("America/New_York");
    const double moment = MomentUTC(2001, 2, 1, 4, 30);
    EXPECT_EQ(DC::AddMonths(moment, 1), MomentUTC(2001, 3, 1, 4, 30));
}

TEST(DateCalculationsTest, ComponentsOfASunday)
{
    const ScopedTimeZone zone("GMT");
    const DC::Components c = DC::GetComponents(MomentUTC(2001, 1, 7, 23, 59, 58));
    EXPECT_EQ(c.year, 2001);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 7);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.second, 58);
    EXPECT_EQ(c.weekday, 1);
    EXPECT_EQ(c.weekdayFromMonday, 7);
    EXPECT_EQ(c.weekdayFromZero, 0);
}

// 13 March 2021 12:00 in New York is the day before clocks go forward there; Berlin changes two
// weeks later, so the same additions behave differently in the two zones.
TEST(DateCalculationsTest, TwoZonesAcrossADaylightSavingChange)
{
    const double noonNewYork = MomentUTC(2021, 3, 13, 17);
    const struct
    {
        const char* zone;
        int hourBefore;
        int hourAfterPlainDay;
        int32_t offsetBefore;
        int32_t offsetAfter;
    } cases[] = {
        {"America/New_York", 12, 13, -5 * 3600, -4 * 3600},
        {"Europe/Berlin", 18, 18, 3600, 3600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(DC::GetComponents(noonNewYork).hour, c.hourBefore);
        // A plain day is 86400 seconds: across the change the wall clock moves by an hour.
        const double nextDay = DC::AddDays(noonNewYork, 1);
        EXPECT_EQ(nextDay - noonNewYork, 86400);
        EXPECT_EQ(DC::GetComponents(nextDay).hour, c.hourAfterPlainDay);
        // A calendar day keeps the wall clock.
        const double calendarDay = DC::AddComponents(noonNewYork, DC::Components{0, 0, 1, 0, 0, 0});
        EXPECT_EQ(DC::GetComponents(calendarDay).hour, c.hourBefore);
        EXPECT_EQ(DC::GetComponents(calendarDay).day, 14);
        // Components round-trip, and offsets follow the zone's rules.
        EXPECT_EQ(DC::GetAbsoluteTime(DC::GetComponents(nextDay)), nextDay);
        EXPECT_EQ(DC::LocalOffsetFromGMT(noonNewYork), c.offsetBefore);
        EXPECT_EQ(DC::LocalOffsetFromGMT(nextDay), c.offsetAfter);
    }
}

TEST(DateCalculationsTest, AZoneChangeIsSeenAfterTheClockChanges)
{
    const double moment = MomentUTC(2020, 6, 1, 12);
    const ScopedTimeZone gmt("GMT");
    EXPECT_EQ(DC::GetComponents(moment).hour, 12);
    {
        const ScopedTimeZone tokyo("Asia/Tokyo");
        DC::SystemClockMayHaveChanged();
        EXPECT_EQ(DC::GetComponents(moment).hour, 21);
        // A zone chosen through ICU survives the check of the host's own zone.
        DC::SystemClockMayHaveChanged();
        EXPECT_EQ(DC::GetComponents(moment).hour, 21);
    }
    EXPECT_EQ(DC::GetComponents(moment).hour, 12);
}

TEST(DateCalculationsTest, GetAbsoluteTimeInTheLocalZone)
{
    const ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(DC::GetAbsoluteTime(DC::Components{2001, 1, 1, 1, 0, 0}), 0);
    // Fields beyond their ranges carry over, as calendar arithmetic does.
    EXPECT_EQ(DC::GetAbsoluteTime(DC::Components{2000, 13, 1, 1, 0, 0}), 0);
}

} // namespace
