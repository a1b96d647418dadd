// Cron expressions: the canonical text of each accepted form, the error messages, and that a
// failure leaves an empty entry.
#include <gtest/gtest.h>

#include "Utility/Tokens/CronParser.h"

namespace
{

QString Canonical(const char* text)
{
    CronParser::Entry entry;
    const std::optional<QString> error = CronParser::ParseString(QString::fromUtf8(text), entry);
    if (error)
        return QStringLiteral("error: ") + *error;
    return CronParser::CanonicalEntryValue(entry);
}

TEST(CronParserTest, CanonicalTexts)
{
    const struct
    {
        const char* text;
        const char* canonical;
    } cases[] = {
        {"30 0 1 1,6,12 *", "30 0 1 1,6,12 * *"},
        {"5,10 0 10 * 1", "5,10 0 10 * 1 * (match either Days and DOW)"},
        {"*/5 * * * *", "0,5,10,15,20,25,30,35,40,45,50,55 * * * * *"},
        {"00,15,45,0 6 * * *", "0,15,45 6 * * * *"},
        {"0,30 5,6 * * *", "0,30 5-6 * * * *"},
        {"*/10 10-23 * * * * *", "0,10,20,30,40,50 10-23 * * * *"},
        {"2-59/5 * * * *", "2,7,12,17,22,27,32,37,42,47,52,57 * * * * *"},
        {"0 0,12 1 */2 *", "0 0,12 1 1,3,5,7,9,11 * *"},
        {"@yearly", "0 0 1 1 * *"},
        {"@annually", "0 0 1 1 * *"},
        {"@weekly", "0 0 * * 0 *"},
        {"@hourly", "0 * * * * *"},
        {"59 23 31 DEC Fri *", "59 23 31 12 5 * (match either Days and DOW)"},
        {"45 17 7 6 * 2001,2002", "45 17 7 6 * 2001-2002"},
        {"0 12 * * Mon-Fri *", "0 12 * * 1-5 *"},
        {"* * * Jan,Feb,Mar * *", "* * * 1-3 * *"},
        {"1,2,3,5,20-25,30-35,59 23 31 12 * *", "1-3,5,20-25,30-35,59 23 31 12 * *"},
        {"0 0 -2-4 * 2-4 *", "0 0 -2-4 * 2-4 * (match either Days and DOW)"},
        {"0 0 -2-4 * +2-4 *", "0 0 -2-4 * +2-4 *"},
        {"0 0 -1-7 * +Fri *", "0 0 -1-7 * +5 *"},
        {"*/5 */3 */3 * *",
         "0,5,10,15,20,25,30,35,40,45,50,55 0,3,6,9,12,15,18,21 1,4,7,10,13,16,19,22,25,28,31 * * *"},
        // Further forms: tabs, surrounding white space, names in any case, a weekday of 7,
        // a single value with a step, the other @-names.
        {"0\t12\t*\t*\tmon-fri", "0 12 * * 1-5 *"},
        {" \n0 12 * * MON-FRI\r\n", "0 12 * * 1-5 *"},
        {"0 0 * * 7", "0 0 * * 0 *"},
        {"0 0 * * 0", "0 0 * * 0 *"},
        {"5/15 * * * *", "5 * * * * *"},
        {"@Daily", "0 0 * * * *"},
        {"@midnight", "0 0 * * * *"},
        {"@noon", "0 12 * * * *"},
        {"@monthly", "0 0 1 * * *"},
        {"0 0 * * 0-6", "0 0 * * * *"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Canonical(c.text), QString::fromUtf8(c.canonical));
    }
}

TEST(CronParserTest, ErrorsLeaveAnEmptyEntry)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"61 * * * *", "Value 61 is out of range (0-59) in 61 in field minutes (61)"},
        {"0 0 * * 1/0", "Step 0 is out of range (1-7) in 1/0 in field DOWs (1/0)"},
        {"0 0 * * Monday", "Unrecognizable number Monday in field DOWs (Monday)"},
        {"0 0 * * Mox", "Unknown index name Mox in field DOWs (Mox)"},
        {"0 0 * Jax *", "Unknown index name Jax in field months (Jax)"},
        {"0 Mon * * *", "Unrecognizable number Mon in field hours (Mon)"},
        {"0 0 * * 1/Mon", "Unrecognizable number Mon in field DOWs (1/Mon)"},
        {"@reboot", "Unknown @ special name @reboot"},
        {"0 0 * *", "Not enough fields (5-6 required)"},
        {"", "Not enough fields (5-6 required)"},
        {"1/2/3 * * * *", "Too many slashes in 1/2/3 in field minutes (1/2/3)"},
        {"1-2-3 * * * *", "Too many dashes in 1-2-3 in field minutes (1-2-3)"},
        {"*/60 * * * *", "Step 60 is out of range (1-59) in */60 in field minutes (*/60)"},
        {"30-10 * * * *", "Low value 30 is greater than high value 10 in 30-10 in field minutes (30-10)"},
        {"0 0 0 * *", "Value 0 is out of range (1-31) in 0 in field days (0)"},
        {"0 0 1 * * 1999", "Value 1999 is out of range (2000-2099) in 1999 in field years (1999)"},
        {"0 0 1-40 * *", "Value 40 is out of range (1-31) in 1-40 in field days (1-40)"},
        {"1,,2 * * * *", "Unrecognizable number  in field minutes (1,,2)"},
        {"99999999999999 * * * *",
         "Value 1000000000 is out of range (0-59) in 99999999999999 in field minutes (99999999999999)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CronParser::Entry entry;
        entry.minutes = 5;
        entry.daysFromEnd = true;
        const std::optional<QString> error = CronParser::ParseString(QString::fromUtf8(c.text), entry);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, QString::fromUtf8(c.message));
        EXPECT_EQ(entry, CronParser::Entry());
        EXPECT_TRUE(entry.matchEither);
    }
}

TEST(CronParserTest, SetsAndFlags)
{
    CronParser::Entry entry;
    ASSERT_FALSE(CronParser::ParseString(QStringLiteral("0 0 -1 * +5 2017"), entry));
    EXPECT_TRUE(entry.daysFromEnd);
    EXPECT_FALSE(entry.matchEither);
    EXPECT_TRUE(entry.HasDayBit(0));
    EXPECT_FALSE(entry.HasDayBit(1));
    EXPECT_TRUE(entry.HasWeekday(5));
    EXPECT_TRUE(entry.HasYear(2017));
    EXPECT_FALSE(entry.HasYear(2018));

    // Weekday 7 and weekday 0 give the same set.
    CronParser::Entry seven, zero;
    ASSERT_FALSE(CronParser::ParseString(QStringLiteral("0 0 * * 7"), seven));
    ASSERT_FALSE(CronParser::ParseString(QStringLiteral("0 0 * * 0"), zero));
    EXPECT_EQ(seven.weekdays, zero.weekdays);
    EXPECT_EQ(seven.weekdays, 0x81);
}

TEST(CronParserTest, FieldFormatterOptions)
{
    std::bitset<100> bits;
    bits.set(0);
    bits.set(1);
    bits.set(5);
    EXPECT_EQ(CronParser::FormatField(bits, 60, 0, true), QStringLiteral("00-01,05"));
    const QStringList weekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    EXPECT_EQ(CronParser::FormatField(bits, 7, 0, false, weekdays, 8), QStringLiteral("Sun-Mon,Fri"));
    const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    EXPECT_EQ(CronParser::FormatField(bits, 12, 1, false, months), QStringLiteral("Jan-Feb,Jun"));
}

} // namespace
