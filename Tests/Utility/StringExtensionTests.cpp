#include <algorithm>

#include <gtest/gtest.h>

#include "Platform/QVFormat.h"
#include "Utility/Text/QVStringEncoding.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/QVQuoting.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/QVTitleMatching.h"

using namespace qvr;

namespace
{
QString SInStringExtension(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The text a localised format key gives for an amount.
QString Keyed(const char* key, long long amount)
{
    return QVFormat(localized(QLatin1String(key)), amount);
}
} // namespace

TEST(StringExtension, Quoting)
{
    EXPECT_EQ(shellQuotedArgument(SInStringExtension("")), SInStringExtension("''"));
    EXPECT_EQ(shellQuotedArgument(SInStringExtension("it's $HOME")), SInStringExtension("'it'\"'\"'s $HOME'"));

    EXPECT_EQ(qvr_appleScriptQuotedArgument(SInStringExtension("a\\b \"c\"\nd\re\tf")), SInStringExtension("\"a\\\\b \\\"c\\\"\\nd\re\tf\""));

    EXPECT_EQ(qvr_javaScriptQuotedArgument(SInStringExtension("a\n'é")), SInStringExtension("\"a\\x0A\\x27\\u00E9\""));
    EXPECT_EQ(qvr_javaScriptQuotedArgument(SInStringExtension("\"\\\x7F😀 ~")), SInStringExtension("\"\\x22\\x5C\\u007F\\uD83D\\uDE00 ~\""));
    EXPECT_EQ(qvr_javaScriptQuotedArgument(SInStringExtension("")), SInStringExtension("\"\""));

    EXPECT_EQ(qvr_JSONQuotedArgument(SInStringExtension("it's a\\b")), SInStringExtension("\"it\\u0027s a\\u005Cb\""));
    EXPECT_EQ(qvr_JSONQuotedArgument(SInStringExtension("\"\n~é")), SInStringExtension("\"\\u0022\\u000A~\\u00E9\""));

    EXPECT_EQ(swiftQuotedString(SInStringExtension("a\n'\"\\b\té")), SInStringExtension("\"a\\u{0A}\\u{27}\\u{22}\\u{5C}b\\u{09}é\""));
}

TEST(StringExtension, MenuGlyphOrder)
{
    EXPECT_EQ(canonicalOrderMenuGlyphs(SInStringExtension("⌘⌥⌃⇧V")), SInStringExtension("⌃⌥⇧⌘V"));
    EXPECT_EQ(canonicalOrderMenuGlyphs(SInStringExtension("⌃⇧⌥⌘V")), SInStringExtension("⌃⌥⇧⌘V"));
    EXPECT_EQ(canonicalOrderMenuGlyphs(SInStringExtension("")), SInStringExtension(""));
    EXPECT_EQ(canonicalOrderMenuGlyphs(SInStringExtension("⌘V")), SInStringExtension("⌘V"));
    // Every order of every subset gives the canonical order.
    const QString glyphs = SInStringExtension("⌃⌥⇧⌘");
    for (int mask = 1; mask < 16; ++mask)
    {
        QString canonical;
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i))
                canonical += glyphs[i];
        QString order = canonical;
        std::sort(order.begin(), order.end());
        do
            EXPECT_EQ(canonicalOrderMenuGlyphs(order + SInStringExtension("K")), canonical + SInStringExtension("K")) << order.toStdString();
        while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(StringExtension, TitleComparison)
{
    EXPECT_EQ(stringBySimplifyingDotDotDot(SInStringExtension("Save As...")), SInStringExtension("Save As…"));
    EXPECT_EQ(stringBySimplifyingDotDotDot(SInStringExtension("«  Hi  » “x” ‘y’ \"z\"")), SInStringExtension("'Hi' 'x' 'y' 'z'"));
    EXPECT_TRUE(equalToStringIgnoringDotDotDot(SInStringExtension("Open “Recent”..."), SInStringExtension("Open \"Recent\"…")));
    EXPECT_TRUE(equalToStringIgnoringDotDotDot(SInStringExtension("Caf\u00e9"), SInStringExtension("Cafe\u0301")));
    EXPECT_FALSE(equalToStringIgnoringDotDotDot(SInStringExtension("open"), SInStringExtension("Open")));
    EXPECT_TRUE(equalToStringAllowingOrAndIgnoringDotDotDot(SInStringExtension("Open…"), SInStringExtension("Open...|Open File")));
    EXPECT_TRUE(equalToStringAllowingOrAndIgnoringDotDotDot(SInStringExtension("Open File"), SInStringExtension("Open...|Open File")));
    EXPECT_FALSE(equalToStringAllowingOrAndIgnoringDotDotDot(SInStringExtension("Close"), SInStringExtension("Open...|Open File")));
    EXPECT_TRUE(vaguelyEqualToString(SInStringExtension("Window 12"), SInStringExtension("^Window \\d+$")));
    EXPECT_FALSE(vaguelyEqualToString(SInStringExtension("Window x"), SInStringExtension("^Window \\d+$")));
    EXPECT_TRUE(vaguelyEqualToString(SInStringExtension("Quit…"), SInStringExtension("Quit...")));
    EXPECT_TRUE(containsStringIgnoringDotDotDot(SInStringExtension("Export As…"), SInStringExtension("As...")));
    EXPECT_FALSE(containsStringIgnoringDotDotDot(SInStringExtension("Export As…"), SInStringExtension("as...")));
    EXPECT_FALSE(containsStringIgnoringDotDotDot(SInStringExtension("Export"), SInStringExtension("")));
}

TEST(StringExtension, Durations)
{
    struct Case
    {
        unsigned long seconds;
        const char* key;
        long long amount;
    } cases[] = {
        {0, "UnitsInDays", 0},      {1, "UnitsIn1Second", 0},      {59, "UnitsInSeconds", 59},
        {90, "UnitsInSeconds", 90}, {60, "UnitsIn1Minute", 0},     {120, "UnitsInMinutes", 2},
        {3600, "UnitsIn1Hour", 0},  {7260, "UnitsInMinutes", 121}, {90000, "UnitsInHours", 25},
        {86400, "UnitsIn1Day", 0},  {172800, "UnitsInDays", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringWithTimeInSeconds(c.seconds), Keyed(c.key, c.amount)) << c.seconds;
    EXPECT_EQ(stringWithTimeInSeconds(120), SInStringExtension("2 minutes"));
}

TEST(StringExtension, TimeSaved)
{
    struct Case
    {
        double seconds;
        const char* key;
        long long amount;
    } cases[] = {
        {0, "TimeSavedTimeFormat_None", 0},           {0.09, "TimeSavedTimeFormat_None", 0},
        {0.1, "TimeSavedTimeFormat_Little", 0},       {2.59, "TimeSavedTimeFormat_Little", 0},
        {2.6, "TimeSavedTimeFormat_Seconds", 3},      {155.9, "TimeSavedTimeFormat_Seconds", 156},
        {156, "TimeSavedTimeFormat_Minutes", 3},      {9359, "TimeSavedTimeFormat_Minutes", 156},
        {9360, "TimeSavedTimeFormat_Hours", 3},       {224639, "TimeSavedTimeFormat_Hours", 62},
        {224640, "TimeSavedTimeFormat_Days", 3},      {6829056, "TimeSavedTimeFormat_Months", 3},
        {82049759, "TimeSavedTimeFormat_Months", 31}, {82049760, "TimeSavedTimeFormat_Years", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringWithTimeSaved(c.seconds), Keyed(c.key, c.amount)) << c.seconds;
}

TEST(StringExtension, CountsRatingsAndSummaries)
{
    EXPECT_EQ(stringWithNumber(1, SInStringExtension("UnitsIn1Day"), SInStringExtension("UnitsInDays")), localized(SInStringExtension("UnitsIn1Day")));
    EXPECT_EQ(stringWithNumber(3, SInStringExtension("UnitsIn1Day"), SInStringExtension("UnitsInDays")), SInStringExtension("3 days"));
    EXPECT_EQ(stringWithNumber(0, SInStringExtension("UnitsIn1Day"), SInStringExtension("UnitsInDays")), SInStringExtension("0 days"));

    struct Stars
    {
        unsigned rating;
        bool full;
        const char* expected;
    } stars[] = {
        {50, false, "★★½"}, {50, true, "★★½☆☆"}, {100, false, "★★★★★"}, {100, true, "★★★★★"},
        {0, true, "☆☆☆☆☆"}, {0, false, "0"},     {9, false, "0"},       {10, false, "½"},
        {20, false, "★"},   {39, true, "★½☆☆☆"}, {250, false, "★★★★★"},
    };
    for (const Stars& c : stars)
        EXPECT_EQ(stringWithRatingStars(c.rating, c.full), SInStringExtension(c.expected)) << c.rating << " " << c.full;

    const QString returnFormat = localized(SInStringExtension("aSummaryReturnFormat"));
    const QString textFormat = localized(SInStringExtension("aSummaryTextFormat"));
    EXPECT_EQ(qvr_summaryText(SInStringExtension("first line\n"), 20), QVFormat(returnFormat, SInStringExtension("first line")));
    EXPECT_EQ(qvr_summaryText(SInStringExtension("line\n"), 10), QVFormat(returnFormat, SInStringExtension("line")));
    EXPECT_EQ(qvr_summaryText(SInStringExtension("line\nmore"), 10), QVFormat(textFormat, SInStringExtension("line")));
    EXPECT_EQ(qvr_summaryText(SInStringExtension("abcdefghijklmnopqrstuvwxyz0123"), 10),
              QVFormat(textFormat, SInStringExtension("abcdefghij")));
    EXPECT_EQ(qvr_summaryText(SInStringExtension("short"), 10), SInStringExtension("short"));
    // Never inside a composed character.
    EXPECT_EQ(qvr_summaryText(SInStringExtension("abcdefghie\u0301xyz"), 10), QVFormat(textFormat, SInStringExtension("abcdefghi")));
    EXPECT_EQ(qvr_summaryText(SInStringExtension("abcdefghi😀xyz"), 10), QVFormat(textFormat, SInStringExtension("abcdefghi")));
}

TEST(StringExtension, SmallTexts)
{
    EXPECT_EQ(qvr_cleanName(SInStringExtension("a\r\nb\nc\u2028d")), SInStringExtension("abcd"));
    EXPECT_EQ(qvr_cleanName(SInStringExtension("\u000Bv\u000Cw\u0085x\u2029y\rz")), SInStringExtension("vwxyz"));
    EXPECT_EQ(qvr_cleanName(SInStringExtension("No breaks \t here")), SInStringExtension("No breaks \t here"));
    EXPECT_EQ(qvr_uppercaseFirstString(SInStringExtension("éa")), SInStringExtension("Éa"));
    EXPECT_EQ(qvr_uppercaseFirstString(SInStringExtension("")), SInStringExtension(""));
    EXPECT_EQ(qvr_stringByReversingCharacters(SInStringExtension("ae\u0301😀b")), SInStringExtension("b😀e\u0301a"));
    EXPECT_TRUE(qvr_containsNonWhiteSpace(SInStringExtension(" \t x")));
    EXPECT_FALSE(qvr_containsNonWhiteSpace(SInStringExtension(" \t\n")));
    EXPECT_FALSE(computerName().isEmpty());

    EXPECT_EQ(stringWithOSType(0x54455854), SInStringExtension("TEXT"));
    EXPECT_EQ(osType(SInStringExtension("TEXT")), 0x54455854u);
    EXPECT_EQ(osType(SInStringExtension("ab")), 0x61620000u);
    EXPECT_EQ(osType(SInStringExtension("😀")), 0u);
    EXPECT_EQ(osType(stringWithOSType(0x8E8F9091)), 0x8E8F9091u);
    EXPECT_TRUE(qvr_isASCIITypeCode(SInStringExtension("ab c")));
    EXPECT_FALSE(qvr_isASCIITypeCode(SInStringExtension("abc")));
    EXPECT_FALSE(qvr_isASCIITypeCode(SInStringExtension("abcé")));

    EXPECT_EQ(NonNullString(QString()), SInStringExtension(""));
    EXPECT_FALSE(NonNullString(QString()).isNull());
    EXPECT_EQ(NonNullString(std::optional<QString>()), SInStringExtension(""));
    EXPECT_TRUE(IsEqualPossiblyNullString(QString(), QString()));
    EXPECT_FALSE(IsEqualPossiblyNullString(QString(), SInStringExtension("")));
    EXPECT_TRUE(IsEqualPossiblyNullString(SInStringExtension("a"), SInStringExtension("a")));
    EXPECT_TRUE(IsEqualPossiblyNullString(std::optional<QString>(), std::optional<QString>()));
    EXPECT_FALSE(IsEqualPossiblyNullString(std::optional<QString>(), std::optional<QString>(SInStringExtension(""))));
}

TEST(StringExtension, BytesAndEncodings)
{
    EXPECT_EQ(qvr_stringByAddingPercentEncoding(SInStringExtension("a b-é")), SInStringExtension("a%20b%2D%C3%A9"));
    const QString unpaired = SInStringExtension("a") + QChar(0xD800);
    EXPECT_EQ(qvr_stringByAddingPercentEncoding(unpaired), unpaired);

    EXPECT_EQ(qvr_dataForString(SInStringExtension("é")), QByteArray("\xC3\xA9"));
    // An unpaired surrogate cannot be UTF-8: backslash escapes instead, and back again.
    EXPECT_EQ(qvr_dataForString(unpaired), QByteArray("a\\ud800"));
    EXPECT_EQ(stringWithData(QByteArray("a\\ud800"), kQVNonLossyASCIIStringEncoding), unpaired);
    EXPECT_EQ(stringWithData(QByteArray("caf\\351 \\\\"), kQVNonLossyASCIIStringEncoding), SInStringExtension("café \\"));
    EXPECT_EQ(dataUsingEncoding(SInStringExtension("café \\ ☆"), kQVNonLossyASCIIStringEncoding),
              QByteArray("caf\\351 \\\\ \\u2606"));

    EXPECT_EQ(qvr_stringWithData(QByteArray("\xC3\xA9t\xC3\xA9")), SInStringExtension("été"));
    EXPECT_EQ(qvr_stringWithData(QByteArray("\xE9t\xE9")), SInStringExtension("été"));
    EXPECT_EQ(qvr_stringWithData(QByteArray()), SInStringExtension(""));
}

TEST(StringExtension, EditingInPlace)
{
    QString text = SInStringExtension("aaaa");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension("aa"), SInStringExtension("b")), 2);
    EXPECT_EQ(text, SInStringExtension("bb"));
    text = SInStringExtension("aaa");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension("aa"), SInStringExtension("b")), 1);
    EXPECT_EQ(text, SInStringExtension("ba"));
    text = SInStringExtension("aaa");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension("aa"), SInStringExtension("b"), kQVBackwardsSearch), 1);
    EXPECT_EQ(text, SInStringExtension("ab"));
    text = SInStringExtension("Abc abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension("ABC"), SInStringExtension("x"), kQVCaseInsensitiveSearch), 2);
    EXPECT_EQ(text, SInStringExtension("x x"));
    text = SInStringExtension("abc abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension("abc"), SInStringExtension("x"), kQVAnchoredSearch), 1);
    EXPECT_EQ(text, SInStringExtension("x abc"));
    text = SInStringExtension("abc abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension("abc"), SInStringExtension("x"), kQVAnchoredSearch | kQVBackwardsSearch), 1);
    EXPECT_EQ(text, SInStringExtension("abc x"));
    text = SInStringExtension("abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, SInStringExtension(""), SInStringExtension("x")), 0);
    EXPECT_EQ(text, SInStringExtension("abc"));

    struct Conceal
    {
        const char* input;
        const char* expected;
    } conceals[] = {
        {"", ""}, {"ab", "ab"}, {"abc", "ab●"}, {"secret", "se●●●●"}, {"pass\nword", "pa●●\n●●●●"},
    };
    for (const Conceal& c : conceals)
    {
        QString password = SInStringExtension(c.input);
        concealPassword(password);
        EXPECT_EQ(password, SInStringExtension(c.expected)) << c.input;
    }

    text = SInStringExtension("a straße b");
    QVRange updated;
    qvr_uppercaseRange(text, QVRange(2, 6), &updated);
    EXPECT_EQ(text, SInStringExtension("a STRASSE b"));
    EXPECT_EQ(updated, QVRange(2, 7));
    qvr_lowercaseRange(text, QVRange(0, 3), &updated);
    EXPECT_EQ(text, SInStringExtension("a sTRASSE b"));
    EXPECT_EQ(updated, QVRange(0, 3));
    qvr_lowercaseRange(text, QVRange(5, 100), &updated);
    EXPECT_EQ(text, SInStringExtension("a sTRASSE b"));
}
