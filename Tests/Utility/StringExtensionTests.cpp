#include <algorithm>

#include <gtest/gtest.h>

#include "Platform/QVFormat.h"
#include "Utility/Text/QVStringEncoding.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/QVQuoting.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/QVTitleMatching.h"
#include "TestSupport.h"

using namespace qvr;

namespace
{
// The text a localised format key gives for an amount.
QString Keyed(const char* key, long long amount)
{
    return QVFormat(localized(QLatin1String(key)), amount);
}
} // namespace

TEST(StringExtension, Quoting)
{
    EXPECT_EQ(shellQuotedArgument(S("")), S("''"));
    EXPECT_EQ(shellQuotedArgument(S("it's $HOME")), S("'it'\"'\"'s $HOME'"));

    EXPECT_EQ(qvr_appleScriptQuotedArgument(S("a\\b \"c\"\nd\re\tf")), S("\"a\\\\b \\\"c\\\"\\nd\re\tf\""));

    EXPECT_EQ(qvr_javaScriptQuotedArgument(S("a\n'é")), S("\"a\\x0A\\x27\\u00E9\""));
    EXPECT_EQ(qvr_javaScriptQuotedArgument(S("\"\\\x7F😀 ~")), S("\"\\x22\\x5C\\u007F\\uD83D\\uDE00 ~\""));
    EXPECT_EQ(qvr_javaScriptQuotedArgument(S("")), S("\"\""));

    EXPECT_EQ(qvr_JSONQuotedArgument(S("it's a\\b")), S("\"it\\u0027s a\\u005Cb\""));
    EXPECT_EQ(qvr_JSONQuotedArgument(S("\"\n~é")), S("\"\\u0022\\u000A~\\u00E9\""));

    EXPECT_EQ(swiftQuotedString(S("a\n'\"\\b\té")), S("\"a\\u{0A}\\u{27}\\u{22}\\u{5C}b\\u{09}é\""));
}

TEST(StringExtension, MenuGlyphOrder)
{
    EXPECT_EQ(canonicalOrderMenuGlyphs(S("⌘⌥⌃⇧V")), S("⌃⌥⇧⌘V"));
    EXPECT_EQ(canonicalOrderMenuGlyphs(S("⌃⇧⌥⌘V")), S("⌃⌥⇧⌘V"));
    EXPECT_EQ(canonicalOrderMenuGlyphs(S("")), S(""));
    EXPECT_EQ(canonicalOrderMenuGlyphs(S("⌘V")), S("⌘V"));
    // Every order of every subset gives the canonical order.
    const QString glyphs = S("⌃⌥⇧⌘");
    for (int mask = 1; mask < 16; ++mask)
    {
        QString canonical;
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i))
                canonical += glyphs[i];
        QString order = canonical;
        std::sort(order.begin(), order.end());
        do
            EXPECT_EQ(canonicalOrderMenuGlyphs(order + S("K")), canonical + S("K")) << order.toStdString();
        while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(StringExtension, TitleComparison)
{
    EXPECT_EQ(stringBySimplifyingDotDotDot(S("Save As...")), S("Save As…"));
    EXPECT_EQ(stringBySimplifyingDotDotDot(S("«  Hi  » “x” ‘y’ \"z\"")), S("'Hi' 'x' 'y' 'z'"));
    EXPECT_TRUE(equalToStringIgnoringDotDotDot(S("Open “Recent”..."), S("Open \"Recent\"…")));
    EXPECT_TRUE(equalToStringIgnoringDotDotDot(S("Caf\u00e9"), S("Cafe\u0301")));
    EXPECT_FALSE(equalToStringIgnoringDotDotDot(S("open"), S("Open")));
    EXPECT_TRUE(equalToStringAllowingOrAndIgnoringDotDotDot(S("Open…"), S("Open...|Open File")));
    EXPECT_TRUE(equalToStringAllowingOrAndIgnoringDotDotDot(S("Open File"), S("Open...|Open File")));
    EXPECT_FALSE(equalToStringAllowingOrAndIgnoringDotDotDot(S("Close"), S("Open...|Open File")));
    EXPECT_TRUE(vaguelyEqualToString(S("Window 12"), S("^Window \\d+$")));
    EXPECT_FALSE(vaguelyEqualToString(S("Window x"), S("^Window \\d+$")));
    EXPECT_TRUE(vaguelyEqualToString(S("Quit…"), S("Quit...")));
    EXPECT_TRUE(containsStringIgnoringDotDotDot(S("Export As…"), S("As...")));
    EXPECT_FALSE(containsStringIgnoringDotDotDot(S("Export As…"), S("as...")));
    EXPECT_FALSE(containsStringIgnoringDotDotDot(S("Export"), S("")));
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
    EXPECT_EQ(stringWithTimeInSeconds(120), S("2 minutes"));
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
    EXPECT_EQ(stringWithNumber(1, S("UnitsIn1Day"), S("UnitsInDays")), localized(S("UnitsIn1Day")));
    EXPECT_EQ(stringWithNumber(3, S("UnitsIn1Day"), S("UnitsInDays")), S("3 days"));
    EXPECT_EQ(stringWithNumber(0, S("UnitsIn1Day"), S("UnitsInDays")), S("0 days"));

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
        EXPECT_EQ(stringWithRatingStars(c.rating, c.full), S(c.expected)) << c.rating << " " << c.full;

    const QString returnFormat = localized(S("aSummaryReturnFormat"));
    const QString textFormat = localized(S("aSummaryTextFormat"));
    EXPECT_EQ(qvr_summaryText(S("first line\n"), 20), QVFormat(returnFormat, S("first line")));
    EXPECT_EQ(qvr_summaryText(S("line\n"), 10), QVFormat(returnFormat, S("line")));
    EXPECT_EQ(qvr_summaryText(S("line\nmore"), 10), QVFormat(textFormat, S("line")));
    EXPECT_EQ(qvr_summaryText(S("abcdefghijklmnopqrstuvwxyz0123"), 10),
              QVFormat(textFormat, S("abcdefghij")));
    EXPECT_EQ(qvr_summaryText(S("short"), 10), S("short"));
    // Never inside a composed character.
    EXPECT_EQ(qvr_summaryText(S("abcdefghie\u0301xyz"), 10), QVFormat(textFormat, S("abcdefghi")));
    EXPECT_EQ(qvr_summaryText(S("abcdefghi😀xyz"), 10), QVFormat(textFormat, S("abcdefghi")));
}

TEST(StringExtension, SmallTexts)
{
    EXPECT_EQ(qvr_cleanName(S("a\r\nb\nc\u2028d")), S("abcd"));
    EXPECT_EQ(qvr_cleanName(S("\u000Bv\u000Cw\u0085x\u2029y\rz")), S("vwxyz"));
    EXPECT_EQ(qvr_cleanName(S("No breaks \t here")), S("No breaks \t here"));
    EXPECT_EQ(qvr_uppercaseFirstString(S("éa")), S("Éa"));
    EXPECT_EQ(qvr_uppercaseFirstString(S("")), S(""));
    EXPECT_EQ(qvr_stringByReversingCharacters(S("ae\u0301😀b")), S("b😀e\u0301a"));
    EXPECT_TRUE(qvr_containsNonWhiteSpace(S(" \t x")));
    EXPECT_FALSE(qvr_containsNonWhiteSpace(S(" \t\n")));
    EXPECT_FALSE(computerName().isEmpty());

    EXPECT_EQ(stringWithOSType(0x54455854), S("TEXT"));
    EXPECT_EQ(osType(S("TEXT")), 0x54455854u);
    EXPECT_EQ(osType(S("ab")), 0x61620000u);
    EXPECT_EQ(osType(S("😀")), 0u);
    EXPECT_EQ(osType(stringWithOSType(0x8E8F9091)), 0x8E8F9091u);
    EXPECT_TRUE(qvr_isASCIITypeCode(S("ab c")));
    EXPECT_FALSE(qvr_isASCIITypeCode(S("abc")));
    EXPECT_FALSE(qvr_isASCIITypeCode(S("abcé")));

    EXPECT_EQ(NonNullString(QString()), S(""));
    EXPECT_FALSE(NonNullString(QString()).isNull());
    EXPECT_EQ(NonNullString(std::optional<QString>()), S(""));
    EXPECT_TRUE(IsEqualPossiblyNullString(QString(), QString()));
    EXPECT_FALSE(IsEqualPossiblyNullString(QString(), S("")));
    EXPECT_TRUE(IsEqualPossiblyNullString(S("a"), S("a")));
    EXPECT_TRUE(IsEqualPossiblyNullString(std::optional<QString>(), std::optional<QString>()));
    EXPECT_FALSE(IsEqualPossiblyNullString(std::optional<QString>(), std::optional<QString>(S(""))));
}

TEST(StringExtension, BytesAndEncodings)
{
    EXPECT_EQ(qvr_stringByAddingPercentEncoding(S("a b-é")), S("a%20b%2D%C3%A9"));
    const QString unpaired = S("a") + QChar(0xD800);
    EXPECT_EQ(qvr_stringByAddingPercentEncoding(unpaired), unpaired);

    EXPECT_EQ(qvr_dataForString(S("é")), QByteArray("\xC3\xA9"));
    // An unpaired surrogate cannot be UTF-8: backslash escapes instead, and back again.
    EXPECT_EQ(qvr_dataForString(unpaired), QByteArray("a\\ud800"));
    EXPECT_EQ(stringWithData(QByteArray("a\\ud800"), kQVNonLossyASCIIStringEncoding), unpaired);
    EXPECT_EQ(stringWithData(QByteArray("caf\\351 \\\\"), kQVNonLossyASCIIStringEncoding), S("café \\"));
    EXPECT_EQ(dataUsingEncoding(S("café \\ ☆"), kQVNonLossyASCIIStringEncoding),
              QByteArray("caf\\351 \\\\ \\u2606"));

    EXPECT_EQ(qvr_stringWithData(QByteArray("\xC3\xA9t\xC3\xA9")), S("été"));
    EXPECT_EQ(qvr_stringWithData(QByteArray("\xE9t\xE9")), S("été"));
    EXPECT_EQ(qvr_stringWithData(QByteArray()), S(""));
}

TEST(StringExtension, EditingInPlace)
{
    QString text = S("aaaa");
    EXPECT_EQ(replaceOccurrencesOfString(text, S("aa"), S("b")), 2);
    EXPECT_EQ(text, S("bb"));
    text = S("aaa");
    EXPECT_EQ(replaceOccurrencesOfString(text, S("aa"), S("b")), 1);
    EXPECT_EQ(text, S("ba"));
    text = S("aaa");
    EXPECT_EQ(replaceOccurrencesOfString(text, S("aa"), S("b"), kQVBackwardsSearch), 1);
    EXPECT_EQ(text, S("ab"));
    text = S("Abc abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, S("ABC"), S("x"), kQVCaseInsensitiveSearch), 2);
    EXPECT_EQ(text, S("x x"));
    text = S("abc abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, S("abc"), S("x"), kQVAnchoredSearch), 1);
    EXPECT_EQ(text, S("x abc"));
    text = S("abc abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, S("abc"), S("x"), kQVAnchoredSearch | kQVBackwardsSearch), 1);
    EXPECT_EQ(text, S("abc x"));
    text = S("abc");
    EXPECT_EQ(replaceOccurrencesOfString(text, S(""), S("x")), 0);
    EXPECT_EQ(text, S("abc"));

    struct Conceal
    {
        const char* input;
        const char* expected;
    } conceals[] = {
        {"", ""}, {"ab", "ab"}, {"abc", "ab●"}, {"secret", "se●●●●"}, {"pass\nword", "pa●●\n●●●●"},
    };
    for (const Conceal& c : conceals)
    {
        QString password = S(c.input);
        concealPassword(password);
        EXPECT_EQ(password, S(c.expected)) << c.input;
    }

    text = S("a straße b");
    QVRange updated;
    qvr_uppercaseRange(text, QVRange(2, 6), &updated);
    EXPECT_EQ(text, S("a STRASSE b"));
    EXPECT_EQ(updated, QVRange(2, 7));
    qvr_lowercaseRange(text, QVRange(0, 3), &updated);
    EXPECT_EQ(text, S("a sTRASSE b"));
    EXPECT_EQ(updated, QVRange(0, 3));
    qvr_lowercaseRange(text, QVRange(5, 100), &updated);
    EXPECT_EQ(text, S("a sTRASSE b"));
}
