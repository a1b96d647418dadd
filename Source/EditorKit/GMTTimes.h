// Times of day in GMT, as the editor's time fields keep them: a date after 1 January 1970
// 00:00 GMT whose time of day is the time.
#pragma once

#include <cstdint>

#include <QDateTime>

namespace qvr
{
// GMT times of day as dates after 1 January 1970 00:00 GMT. Hours wrap at 24, minutes and
// seconds at 60.
QDateTime dateWithGMTHour(int64_t hour, int64_t minutes, int64_t seconds);
// 0 to 86399: the seconds since the start of the date's GMT day, its time since 1970 first
// truncated toward zero to whole seconds.
int64_t secondsIntoGMTDay(const QDateTime& date);
int64_t GMThour(const QDateTime& date);
int64_t GMTminutes(const QDateTime& date);
int64_t GMTseconds(const QDateTime& date);
} // namespace qvr
