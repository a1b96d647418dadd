#include "Triggers/TTriggerTimes.h"

#include <cmath>

#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

TTriggerTime TriggerTimeFromAbsolute(double seconds)
{
    return TTriggerTime(std::round(seconds));
}

TTriggerTime TriggerTimeNow()
{
    return TriggerTimeFromAbsolute(Platform::Clock::Get().AbsoluteTime());
}

uint16_t TriggerDayBitsFromPlist(const QVariant& stored, uint16_t fallback)
{
    const std::optional<qint64> value = PlistIntegerIn(stored, 0, UINT16_MAX);
    if (!value)
        return fallback;
    const auto bits = uint16_t(*value);
    QVAssertText(bits == (bits & kTimeDayOfWeekMaskAll), "bits == (bits&kMaskAll)");
    return bits & kTimeDayOfWeekMaskAll;
}

TTriggerTime TTimeTriggerTimesTimeOfNextFireFor(TTriggerTime currentTime,
                                                const DateCalculations::Components& components,
                                                uint16_t validDayBits, int8_t hour, int8_t minute)
{
    if ((validDayBits & kTimeDayOfWeekMaskAll) == 0)
    {
        QVAssertFailed("QVTimeDayOfWeek::SomeBits(validDayBits)");
        return kTriggerTimeNever;
    }
    QVLog("TriggerTimes", "TimeOfNextFireFor day bits %d, look for %02d:%02d:%02d", int(validDayBits),
          int(hour), int(minute), 0);
    const int64_t target = int64_t(hour) * 3600 + int64_t(minute) * 60;
    const int64_t current =
        int64_t(components.hour) * 3600 + int64_t(components.minute) * 60 + components.second;

    int32_t dayOffset = 0;
    int32_t day = components.weekdayFromMonday;
    // Equal seconds keep today: a search that starts on the target second finds it.
    if (current > target)
    {
        QVLog("TriggerTimes",
              "TimeOfNextFireFor current time (%lld) is after target time (%lld), go to next day",
              (long long)current, (long long)target);
        dayOffset = 1;
        day = day % 7 + 1;
    }
    while (!((validDayBits >> (day - 1)) & 1))
    {
        QVLog("TriggerTimes", "TimeOfNextFireFor day is not a valid bit, go to next day");
        ++dayOffset;
        day = day % 7 + 1;
    }

    DateCalculations::Components at = components;
    at.hour = hour;
    at.minute = minute;
    at.second = 0;
    double candidate = DateCalculations::GetAbsoluteTime(at);
    if (dayOffset != 0)
    {
        // Calendar days, not 86400 seconds: the wall-clock time stays across a clock change.
        DateCalculations::Components step;
        step.day = dayOffset;
        QVLog("TriggerTimes", "Add %@ to %@", dayOffset, DateCalculations::DebugDisplayDate(candidate));
        candidate = DateCalculations::AddComponents(candidate, step);
    }
    const TTriggerTime result = TriggerTimeFromAbsolute(candidate);
    QVLog("TriggerTimes", "Check result %lld %@", (long long)result,
          DateCalculations::DebugDisplayDate(candidate));
    if (result >= currentTime)
        return result;

    QVLog("always", "TimeOfNextFireFor time is within lost daylight saving hour");
    return currentTime / 3600 * 3600 + 3600;
}

void CheckTriggerSearchTime(TTriggerTime currentTime, double actualCurrentTime)
{
    const double current = double(currentTime);
    if (!(actualCurrentTime - 15 <= current && current <= actualCurrentTime + 15))
        QVAssertFailed("actualCurrentTime - 15 <= currentTime && currentTime <= actualCurrentTime + 15");
}
