// Fire times of the clock-driven triggers: instants as whole seconds since 1 January 2001 UTC,
// the weekday sets of the time-of-day and periodic triggers, and the search for the next instant
// at which a wall-clock time falls on one of those weekdays in the local zone.
#pragma once

#include <cstdint>

#include <QVariant>

#include "Utility/Tokens/DateCalculations.h"

using TTriggerTime = int64_t;

// "Never fires": the queues treat it as no time at all and arm no timer for it.
constexpr TTriggerTime kTriggerTimeNever = 999999999999LL;

// Weekday sets: bit 0 Monday … bit 6 Sunday.
constexpr uint16_t kTimeDayOfWeekMaskAll = 127;

// A clock reading as an instant, rounded half away from zero.
TTriggerTime TriggerTimeFromAbsolute(double seconds);
// The platform clock as an instant.
TTriggerTime TriggerTimeNow();

// A stored weekday set: a number 0 to 65535 is kept to its low seven bits (with an assertion
// when it had others); anything else gives `fallback`.
uint16_t TriggerDayBitsFromPlist(const QVariant& stored, uint16_t fallback);

// The first instant at or after `currentTime` (whose local components are `components`) at which
// the local wall clock reads hour:minute:00 on a weekday of `validDayBits`. Days are stepped in
// the local calendar so the wall-clock time survives daylight-saving changes; a time that the
// calendar places before `currentTime` (the hour lost when the clocks go forward) gives the next
// whole hour. kTriggerTimeNever for an empty set.
TTriggerTime TTimeTriggerTimesTimeOfNextFireFor(TTriggerTime currentTime,
                                                const DateCalculations::Components& components,
                                                uint16_t validDayBits, int8_t hour, int8_t minute);

// The check every TimeOfNextFireAtOrAfter makes of its two times: searching from more than 15
// seconds away from the clock is reported (and goes on).
void CheckTriggerSearchTime(TTriggerTime currentTime, double actualCurrentTime);
