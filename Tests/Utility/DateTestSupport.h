// A time zone chosen through ICU for one test, never through the process environment, and a
// moment written as a UTC date and time.
#pragma once

#include <memory>

#include <QDateTime>

#include <unicode/timezone.h>

#include "Utility/Tokens/DateCalculations.h"

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* id) : mPrevious(icu::TimeZone::createDefault())
    {
        DateCalculations::AdoptDefaultZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    }
    ~ScopedTimeZone() { DateCalculations::AdoptDefaultZone(mPrevious.release()); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::unique_ptr<icu::TimeZone> mPrevious;
};

// Seconds since 2001 of a UTC date and time.
inline double MomentUTC(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return double(
               QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch()) -
           978307200.0;
}
