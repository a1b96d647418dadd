// Cron expressions: the classic five fields plus an optional year, named months and weekdays,
// the @-names, and two extensions: "-" before the day field counts days back from the end of the
// month, "+" before the weekday field makes day and weekday both required. The parser only fills
// bit sets; matching a minute against them is the cron trigger's business.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

class CronParser
{
public:
    struct Entry
    {
        uint64_t minutes = 0;   // bit m: minute m (0-59)
        uint32_t hours = 0;     // bit h: hour h (0-23)
        uint32_t days = 0;      // bit d-1: day d, or with daysFromEnd bit k: k days before the last
        uint16_t months = 0;    // bit m-1: month m
        uint8_t weekdays = 0;   // bit w: weekday w (0 Sunday … 6 Saturday, 7 Sunday again)
        std::bitset<100> years; // bit y-2000: year y (2000-2099)
        bool daysFromEnd = false;
        bool matchEither = true; // day and weekday both restricted: either one suffices

        bool HasMinute(int minute) const { return minute >= 0 && minute < 60 && ((minutes >> minute) & 1); }
        bool HasHour(int hour) const { return hour >= 0 && hour < 24 && ((hours >> hour) & 1); }
        // Bit index of the day set (day − 1, or days counted back from the month's end).
        bool HasDayBit(int bit) const { return bit >= 0 && bit < 31 && ((days >> bit) & 1); }
        bool HasMonth(int month) const { return month >= 1 && month <= 12 && ((months >> (month - 1)) & 1); }
        // 0 Sunday … 6 Saturday.
        bool HasWeekday(int weekday) const
        {
            return weekday >= 0 && weekday < 8 && ((weekdays >> weekday) & 1);
        }
        bool HasYear(int year) const
        {
            return year >= 2000 && year <= 2099 && years.test(size_t(year - 2000));
        }

        bool operator==(const Entry&) const = default;
    };

    // Nothing on success; otherwise the message, with the entry cleared (every set empty, match
    // either on).
    static std::optional<QString> ParseString(const QString& text, Entry& entry);

    // Six fields written back, with the "-" and "+" markers and the match-either note.
    static QString CanonicalEntryValue(const Entry& entry);

    // One field: "*" when the first `starCount` bits are all set, else the ascending runs of set
    // values among the first `count` bits ("5", "5-6", joined with ","). Bit i stands for the
    // value `firstValue` + i, written as a number (two digits with `twoDigits`) or, when `names`
    // is given, as names[i].
    // The schedule in words, for the cron trigger's editor ("At 9:00 on Mon-Fri in every month").
    static QString DisplayEntryValue(const Entry& entry);

    static QString FormatField(const std::bitset<100>& bits, int count, int firstValue,
                               bool twoDigits = false, const QStringList& names = {}, int starCount = -1);
};
