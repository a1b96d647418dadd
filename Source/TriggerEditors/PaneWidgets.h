// What the clock and idle trigger panes share about their widgets: time-of-day pickers, weekday
// bits, and hearing the change notifications of the widget controllers they own.
//
// A time-of-day picker works in UTC and holds the given hour and minute of 1 January 1970, so it
// shows exactly the stored hour and minute whatever the user's time zone, and reads back the
// hour and minute it shows. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

class QObject;
class QVDatePicker;

namespace PaneWidgets
{
// Hour taken modulo 24, minutes modulo 60.
void ShowTimeOfDay(QVDatePicker* picker, int hour, int minutes);
// The hour and minutes the picker shows: its moment's seconds of the UTC day.
std::pair<int8_t, int8_t> TimeOfDay(const QVDatePicker& picker);
// The seven weekday bits; bits beyond them are reported and dropped.
uint16_t WeekdayBits(uint16_t bits);
// Runs `changed` for each in-process notification `name` whose object is `widget`, until the
// pane goes or its row lets it go (the pane's base removes its observers then).
void HearChanges(const QObject* pane, const QObject* widget, const char* name, std::function<void()> changed);
} // namespace PaneWidgets
