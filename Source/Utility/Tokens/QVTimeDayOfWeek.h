// Weekday sets of the time and periodic triggers, described in words.
#pragma once

#include <cstdint>

#include <QString>

class QVTimeDayOfWeek
{
public:
    // Monday 1, Tuesday 2, … Sunday 64; the low five bits are the working days.
    static QString GetDescription(uint16_t mask);
};
