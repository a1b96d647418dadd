#include "Utility/Tokens/DateCalculations.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr double kICUEpochToReferenceSeconds = 978307200;

UDate ToUDate(double moment)
{
    return (moment + kICUEpochToReferenceSeconds) * 1000.0;
}

double FromUDate(UDate date)
{
    return date / 1000.0 - kICUEpochToReferenceSeconds;
}

std::unique_ptr<icu::GregorianCalendar> NewCalendar(icu::TimeZone* adoptedZone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(adoptedZone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

// Bumped by SystemClockMayHaveChanged: every thread's local calendar is then made afresh.
std::atomic<uint64_t> gClockGeneration{1};
// Bumped whenever some thread's local calendar changes its zone.
std::atomic<uint64_t> gZoneGeneration{1};

std::mutex gHostZoneMutex;
icu::UnicodeString gHostZoneID; // guarded; empty until first looked at

void RememberHostZone()
{
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    host->getID(id);
    const std::lock_guard lock(gHostZoneMutex);
    // Only a change of the host's own zone replaces the default: a zone chosen through ICU (as
    // tests do) otherwise stays.
    if (!gHostZoneID.isEmpty() && id != gHostZoneID)
        icu::TimeZone::adoptDefault(host.release());
    gHostZoneID = id;
}

struct LocalCalendar
{
    std::unique_ptr<icu::GregorianCalendar> calendar;
    uint64_t clockGeneration = 0;
    uint64_t zoneGeneration = 0;
};

thread_local LocalCalendar tLocal;

// Keeps the calendar reachable when ICU cannot make one: operations then log and go on.
icu::Calendar& Fallback()
{
    static icu::GregorianCalendar* fallback = []
    {
        UErrorCode status = U_ZERO_ERROR;
        return new icu::GregorianCalendar(status);
    }();
    return *fallback;
}

} // namespace

icu::Calendar& DateCalculations::GregorianGMT()
{
    static std::once_flag once;
    static icu::GregorianCalendar* prototype = nullptr;
    std::call_once(once, [] { prototype = NewCalendar(icu::TimeZone::getGMT()->clone()).release(); });
    thread_local std::unique_ptr<icu::Calendar> calendar(prototype ? prototype->clone() : nullptr);
    return calendar ? *calendar : Fallback();
}

icu::Calendar& DateCalculations::GregorianLocal()
{
    LocalCalendar& local = tLocal;
    const uint64_t clock = gClockGeneration.load(std::memory_order_acquire);
    if (!local.calendar || local.clockGeneration != clock)
    {
        if (!local.calendar)
        {
            static std::once_flag once;
            std::call_once(once, RememberHostZone);
        }
        local.calendar = NewCalendar(icu::TimeZone::createDefault());
        local.clockGeneration = clock;
        local.zoneGeneration = ++gZoneGeneration;
        if (!local.calendar)
            return Fallback();
    }
    return *local.calendar;
}

void DateCalculations::SystemClockMayHaveChanged()
{
    RememberHostZone();
    gClockGeneration.fetch_add(1, std::memory_order_release);
}

void DateCalculations::AdoptDefaultZone(icu::TimeZone* zone)
{
    if (!zone)
        return;
    icu::TimeZone::adoptDefault(zone);
    gClockGeneration.fetch_add(1, std::memory_order_release);
}

uint64_t DateCalculations::LocalZoneGeneration()
{
    GregorianLocal();
    return tLocal.zoneGeneration;
}

double DateCalculations::AddMonths(double moment, int32_t n)
{
    icu::Calendar& calendar = GregorianGMT();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(ToUDate(moment), status);
    calendar.add(UCAL_MONTH, n, status);
    const UDate result = calendar.getTime(status);
    if (U_FAILURE(status))
    {
        QVAssertFailed("result");
        return 0;
    }
    return FromUDate(result);
}

double DateCalculations::AddYears(double moment, int32_t n)
{
    icu::Calendar& calendar = GregorianGMT();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(ToUDate(moment), status);
    calendar.add(UCAL_YEAR, n, status);
    const UDate result = calendar.getTime(status);
    if (U_FAILURE(status))
    {
        QVAssertFailed("result");
        return 0;
    }
    return FromUDate(result);
}

double DateCalculations::AddDOW(double moment, int32_t weekday, int32_t direction, int32_t step)
{
    icu::Calendar& calendar = GregorianLocal();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(ToUDate(moment), status);
    const int32_t today = calendar.get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        QVAssertFailed("dc");
    if (step == 0)
    {
        if (today == weekday)
            return moment;
        step = direction;
    }
    constexpr double kDay = 86400;
    if (direction > 0)
    {
        const int64_t ahead = ((int64_t(weekday) - today + 13) % 7 + 7) % 7 + 1;
        return moment + double(ahead) * kDay + (double(step) - 1) * 7 * kDay;
    }
    const int64_t back = ((int64_t(today) - weekday + 13) % 7 + 7) % 7 + 1;
    return moment - double(back) * kDay + (double(step) + 1) * 7 * kDay;
}

DateCalculations::Components DateCalculations::GetComponents(double moment)
{
    icu::Calendar& calendar = GregorianLocal();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(ToUDate(moment), status);
    Components c;
    c.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    c.month = calendar.get(UCAL_MONTH, status) + 1;
    c.day = calendar.get(UCAL_DATE, status);
    c.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    c.minute = calendar.get(UCAL_MINUTE, status);
    c.second = calendar.get(UCAL_SECOND, status);
    c.weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        QVAssertFailed("dc");
    c.weekdayFromMonday = (c.weekday + 5) % 7 + 1;
    c.weekdayFromZero = c.weekday - 1;
    return c;
}

double DateCalculations::GetAbsoluteTime(const Components& c)
{
    icu::Calendar& calendar = GregorianLocal();
    UErrorCode status = U_ZERO_ERROR;
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, c.year);
    calendar.set(UCAL_MONTH, c.month - 1);
    calendar.set(UCAL_DATE, c.day);
    calendar.set(UCAL_HOUR_OF_DAY, c.hour);
    calendar.set(UCAL_MINUTE, c.minute);
    calendar.set(UCAL_SECOND, c.second);
    const UDate result = calendar.getTime(status);
    return U_FAILURE(status) ? 0 : FromUDate(result);
}

double DateCalculations::AddComponents(double moment, const Components& c)
{
    icu::Calendar& calendar = GregorianLocal();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(ToUDate(moment), status);
    calendar.add(UCAL_YEAR, c.year, status);
    calendar.add(UCAL_MONTH, c.month, status);
    calendar.add(UCAL_DATE, c.day, status);
    calendar.add(UCAL_HOUR_OF_DAY, c.hour, status);
    calendar.add(UCAL_MINUTE, c.minute, status);
    calendar.add(UCAL_SECOND, c.second, status);
    const UDate result = calendar.getTime(status);
    return U_FAILURE(status) ? 0 : FromUDate(result);
}

QString DateCalculations::DebugDisplayDate(double moment)
{
    return DebugDisplayDate(GetComponents(moment));
}

QString DateCalculations::DebugDisplayDate(const Components& c)
{
    return QVFormat("%4d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

int32_t DateCalculations::LocalOffsetFromGMT(double moment)
{
    const icu::TimeZone& zone = GregorianLocal().getTimeZone();
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    zone.getOffset(ToUDate(moment), false, raw, dst, status);
    return U_FAILURE(status) ? 0 : (raw + dst) / 1000;
}
