// The date and time tokens under a fixed moment, zone and locale: moving forwards and backwards,
// argument ends, tokens that stay as typed, styles in a named locale and two zones across a
// daylight-saving change.
#include <gtest/gtest.h>

#include "DateTestSupport.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "Utility/Tokens/TokenText.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

namespace
{

class DateTokens : public ::testing::Test
{
protected:
    void SetUp() override { TokenText::gMockNow = MomentUTC(2001, 1, 3, 10, 20, 30); } // a Wednesday
    void TearDown() override
    {
        TokenText::gMockNow.reset();
        CachedLazyCleanLocale::SetUserLocaleOverride(std::nullopt);
    }

    static QString Expand(const char* text, float* saved = nullptr)
    {
        return TokenText::GetResult(QString::fromUtf8(text), {.timeSaved = saved});
    }
};

TEST_F(DateTokens, Patterns)
{
    const ScopedTimeZone zone("GMT");
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"%ICUDateTime%yyyy-MM-dd HH:mm:ss%", "2001-01-03 10:20:30"},
        {"<%ICUDateTime%EEEE%>", "<Wednesday>"},
        {"%ICUDateTimeMinus%-2%Days%yyyy-MM-dd%", "2001-01-05"},
        {"%ICUDateTimeMinus%2%Days%yyyy-MM-dd%", "2001-01-01"},
        {"%ICUDateTimePlus%1.9%Days%yyyy-MM-dd%", "2001-01-04"},
        {"%ICUDateTimePlus%-0.5%Hours%HH:mm:ss%", "10:20:30"},
        {"%ICUDateTimePlus%-1.5%Hours%HH:mm:ss%", "09:20:30"},
        {"%ICUDateTimePlus%90%Second%HH:mm:ss%", "10:22:00"},
        {"%ICUDateTimePlus%1%DAYS%dd% %ICUDateTimePlus%1%days%dd%", "04 04"},
        {"%ICUDateTimePlus%(200%)%Days%dd%", "05"},
        {"%ICUDateTimePlus%[1]%Weeks%yyyy%", "%ICUDateTimePlus%[1]%Weeks%yyyy%"},
        {"%ICUDateTimePlus%1%Month%yyyy-MM-dd%", "2001-02-03"},
        {"%ICUDateTimeMinus%1%Years%yyyy%", "2000"},
        {"%ICUDateTimePlus%1%Monday%yyyy-MM-dd HH:mm%", "2001-01-08 10:20"},
        {"%ICUDateTimeMinus%1%Mondays%yyyy-MM-dd%", "2001-01-01"},
        {"%ICUDateTimePlus%0%Wednesday%yyyy-MM-dd%", "2001-01-03"},
        {"%ICUDateTimeFor%1415791370%yyyy-MM-dd HH:mm:ss%", "2014-11-12 11:22:50"},
        {"%ICUDateTimeFor%TIME(2014,11,12) + 60%HH:mm%", "00:01"},
        // Nothing: the token stays as typed (and the scanner goes on after its name).
        {"%ICUDateTime%yyyy\nMM%", "%ICUDateTime%yyyy\nMM%"},
        {"%ICUDateTime%yyyy", "%ICUDateTime%yyyy"},
        {"%ICUDateTimePlus%1%Fortnights%yyyy%", "%ICUDateTimePlus%1%Fortnights%yyyy%"},
        {"%ICUDateTimePlus%1 +%Days%yyyy%", "%ICUDateTimePlus%1 +%Days%yyyy%"},
        {"%ICUDateTimePlus%1%Days%%", "%ICUDateTimePlus%1%Days%"},
        {"%ICUDateTimePlus%1%Days2%yyyy%", "%ICUDateTimePlus%1%Days2%yyyy%"},
        {"%ICUDateTimeFor%%yyyy%", "%ICUDateTimeFor%yyyy%"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Expand(c.text), QString::fromUtf8(c.result));
    }
}

TEST_F(DateTokens, TimeSavedCountsEachDateToken)
{
    const ScopedTimeZone zone("GMT");
    float saved = 0;
    Expand("%ICUDateTime%yyyy%", &saved);
    float plain = 0;
    TokenText::GetResult(QStringLiteral("%Space%"), {.timeSaved = &plain});
    // Beyond what any replaced token counts, a date token counts at least 10.
    EXPECT_EQ(saved - plain, 10.0f);
    float none = 0;
    Expand("%ICUDateTime%yyyy\n%", &none);
    EXPECT_EQ(none, 0.0f);
}

TEST_F(DateTokens, StylesFollowTheUserLocaleAndPatternsDoNot)
{
    const ScopedTimeZone zone("GMT");
    CachedLazyCleanLocale::SetUserLocaleOverride(QStringLiteral("de_DE"));
    EXPECT_EQ(Expand("%NumberDate%"), QStringLiteral("03.01.01"));
    EXPECT_EQ(Expand("%ShortDate%"), QStringLiteral("3. Januar 2001"));
    EXPECT_EQ(Expand("%LongDate%"), QStringLiteral("Mittwoch, 3. Januar 2001"));
    EXPECT_EQ(Expand("%ShortTime%"), QStringLiteral("10:20"));
    EXPECT_EQ(Expand("%LongTime%"), QStringLiteral("10:20:30"));
    EXPECT_EQ(Expand("%ICUDateTime%EEEE%"), QStringLiteral("Mittwoch"));
    // The user's own choices (here the Buddhist calendar) reach the styles, never a pattern.
    CachedLazyCleanLocale::SetUserLocaleOverride(QStringLiteral("de_DE@calendar=buddhist"));
    EXPECT_EQ(Expand("%NumberDate%"), QStringLiteral("03.01.44 BE"));
    EXPECT_EQ(Expand("%ICUDateTime%yyyy-MM-dd%"), QStringLiteral("2001-01-03"));
    CachedLazyCleanLocale::SetUserLocaleOverride(QStringLiteral("en_GB"));
    EXPECT_EQ(Expand("%NumberDate% %ShortTime%"), QStringLiteral("03/01/2001 10:20"));
}

TEST_F(DateTokens, TwoZonesAcrossADaylightSavingChange)
{
    // 13 March 2021 17:00 UTC: the day before New York moves its clocks forward.
    TokenText::gMockNow = MomentUTC(2021, 3, 13, 17);
    const struct
    {
        const char* zone;
        const char* now;
        const char* dayLater;
        const char* weekLater;
    } cases[] = {
        {"America/New_York", "2021-03-13 12:00 -05:00", "2021-03-14 13:00 -04:00", "2021-03-20 13:00 -04:00"},
        {"Europe/Berlin", "2021-03-13 18:00 +01:00", "2021-03-14 18:00 +01:00", "2021-03-20 18:00 +01:00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(Expand("%ICUDateTime%yyyy-MM-dd HH:mm xxx%"), QString::fromUtf8(c.now));
        EXPECT_EQ(Expand("%ICUDateTimePlus%1%Day%yyyy-MM-dd HH:mm xxx%"), QString::fromUtf8(c.dayLater));
        EXPECT_EQ(Expand("%ICUDateTimePlus%1%Saturday%yyyy-MM-dd HH:mm xxx%"),
                  QString::fromUtf8(c.weekLater));
    }
}

} // namespace

namespace
{

QString ICUFormat(const char* pattern, double moment, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), locale, status);
    icu::UnicodeString text;
    formatter.format((moment + 978307200) * 1000.0, text);
    std::string utf8;
    return QString::fromStdString(text.toUTF8String(utf8));
}

QString ICUStyle(icu::DateFormat::EStyle date, icu::DateFormat::EStyle time, double moment,
                 const icu::Locale& locale)
{
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(date, time, locale));
    icu::UnicodeString text;
    formatter->format((moment + 978307200) * 1000.0, text);
    std::string utf8;
    return QString::fromStdString(text.toUTF8String(utf8)).trimmed();
}

// Tokens write some patterns without going through ICU's formatter; whatever the path, the text
// must be ICU's own, in every locale, numbering system and calendar.
TEST_F(DateTokens, TextsAreICUsOwn)
{
    const ScopedTimeZone zone("America/New_York");
    const char* const locales[] = {"en_US", "de_DE", "fr_FR", "ru_RU",      "ja_JP",
                                   "ar_EG", "th_TH", "fa_IR", "en_US_POSIX"};
    const char* const patterns[] = {
        "yyyy-MM-dd HH:mm:ss",   "y/M/d h:mm a",    "EEEE, d MMMM yy", "EEE d MMM yyy",
        "'at' HH 'o''clock' ''", "hh:mm:ss a EEEE", "yy.MM.dd",        "G y QQQ w"};
    const double moments[] = {MomentUTC(2001, 1, 3, 10, 20, 30), MomentUTC(2021, 3, 14, 5, 0, 0),
                              MomentUTC(1999, 12, 31, 17, 59, 59), MomentUTC(2030, 7, 4, 16, 5, 9)};
    const std::pair<const char*, std::pair<icu::DateFormat::EStyle, icu::DateFormat::EStyle>> styles[] = {
        {"%LongDate%", {icu::DateFormat::kFull, icu::DateFormat::kNone}},
        {"%ShortDate%", {icu::DateFormat::kLong, icu::DateFormat::kNone}},
        {"%NumberDate%", {icu::DateFormat::kShort, icu::DateFormat::kNone}},
        {"%LongTime%", {icu::DateFormat::kNone, icu::DateFormat::kMedium}},
        {"%ShortTime%", {icu::DateFormat::kNone, icu::DateFormat::kShort}},
    };
    for (const char* name : locales)
    {
        CachedLazyCleanLocale::SetUserLocaleOverride(QString::fromLatin1(name));
        const icu::Locale locale(name);
        for (const double moment : moments)
        {
            TokenText::gMockNow = moment;
            for (const char* pattern : patterns)
            {
                SCOPED_TRACE(std::string(name) + " " + pattern + " " + std::to_string(moment));
                const QString token = QStringLiteral("%ICUDateTime%") + QString::fromUtf8(pattern) + u'%';
                EXPECT_EQ(Expand(token.toUtf8().constData()), ICUFormat(pattern, moment, locale));
            }
            for (const auto& [token, style] : styles)
            {
                SCOPED_TRACE(std::string(name) + " " + token + " " + std::to_string(moment));
                EXPECT_EQ(Expand(token), ICUStyle(style.first, style.second, moment, locale));
            }
        }
    }
}

} // namespace
