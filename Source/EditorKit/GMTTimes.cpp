#include "EditorKit/GMTTimes.h"

namespace
{
constexpr int64_t kSecondsPerDay = 86400;
} // namespace

namespace qvr
{
QDateTime dateWithGMTHour(int64_t hour, int64_t minutes, int64_t seconds)
{
    const int64_t total = (hour % 24) * 3600 + (minutes % 60) * 60 + (seconds % 60);
    return QDateTime::fromSecsSinceEpoch(total, Qt::UTC);
}

int64_t secondsIntoGMTDay(const QDateTime& date)
{
    // Toward zero, as a cast of the time interval does; then whole days up to non-negative.
    const int64_t milliseconds = date.toMSecsSinceEpoch();
    const int64_t seconds = milliseconds / 1000;
    int64_t remainder = seconds % kSecondsPerDay;
    if (remainder < 0)
        remainder += kSecondsPerDay;
    return remainder;
}

int64_t GMThour(const QDateTime& date)
{
    return secondsIntoGMTDay(date) / 3600 % 24;
}

int64_t GMTminutes(const QDateTime& date)
{
    return secondsIntoGMTDay(date) / 60 % 60;
}

int64_t GMTseconds(const QDateTime& date)
{
    return secondsIntoGMTDay(date) % 60;
}
} // namespace qvr
