// Date arithmetic shared by the time triggers, the date tokens and the calculation functions.
// Moments are seconds since 1 January 2001 00:00:00 GMT.
//
// Seconds to weeks are plain additions, with no daylight-saving adjustment. Months and years go
// through the GMT calendar, not the local one: adding a month near midnight can therefore land on
// a different local day than a local calendar would give. Triggers and stored macros depend on
// that answer, so it stays.
//
// The calendars are per thread (an ICU calendar must not be changed from two threads at once).
// The local one is made afresh only after SystemClockMayHaveChanged or AdoptDefaultZone: asking
// ICU for its default zone clones it, which cost more than the date arithmetic itself, so the
// default zone is changed only through this class.
#pragma once

#include <cstdint>

#include <QString>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

class DateCalculations
{
public:
    struct Components
    {
        int32_t year = 0;
        int32_t month = 0; // 1-12
        int32_t day = 0;
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
        int32_t weekday = 0;           // 1 Sunday … 7 Saturday
        int32_t weekdayFromMonday = 0; // 1 Monday … 7 Sunday
        int32_t weekdayFromZero = 0;   // 0 Sunday … 6 Saturday
    };

    static icu::Calendar& GregorianGMT();
    static icu::Calendar& GregorianLocal();
    // The engine calls this when the system clock or time zone changes: the local calendar is
    // made afresh on its next use, and a changed host time zone becomes the default zone.
    static void SystemClockMayHaveChanged();
    // Makes `zone` (adopted) ICU's default zone; every thread's local calendar follows it.
    static void AdoptDefaultZone(icu::TimeZone* zone);

    static double AddSeconds(double moment, int32_t n) { return moment + n; }
    static double AddMinutes(double moment, int32_t n) { return moment + double(n) * 60; }
    static double AddHours(double moment, int32_t n) { return moment + double(n) * 3600; }
    static double AddDays(double moment, int32_t n) { return moment + double(n) * 86400; }
    static double AddWeeks(double moment, int32_t n) { return moment + double(n) * 604800; }
    static double AddMonths(double moment, int32_t n);
    static double AddYears(double moment, int32_t n);
    // The weekday (1 Sunday … 7 Saturday) `step` occurrences away in `direction`, keeping the
    // time of day; step 0 is the moment itself when it falls on that weekday.
    static double AddDOW(double moment, int32_t weekday, int32_t direction, int32_t step);

    // In the local calendar.
    static Components GetComponents(double moment);
    // The first six fields in the local calendar; 0 when they form no date.
    static double GetAbsoluteTime(const Components& components);
    // The first six fields added as amounts in the local calendar.
    static double AddComponents(double moment, const Components& components);

    static QString DebugDisplayDate(double moment);
    static QString DebugDisplayDate(const Components& components);

    // The local zone's offset from GMT at the moment, in seconds.
    static int32_t LocalOffsetFromGMT(double moment);
    // Changes whenever the local calendar's zone changes: callers that cache formatters key
    // them by it.
    static uint64_t LocalZoneGeneration();
};
