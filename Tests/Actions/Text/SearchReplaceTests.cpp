// The search and replace routines behind the scripting commands.
#include <gtest/gtest.h>

#include "Actions/Text/ASearchReplace.h"

TEST(ASearchReplace, LiteralAndRegularExpressionReplacement)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replace;
        bool regex;
        bool process;
        const char* expected;
    };
    const Case cases[] = {
        {"abc.pdf", ".pdf", "", true, false, "abc"},
        {"a/b:c", "[/:]", "-", true, false, "a-b-c"},
        {"10:11:12", "(.*):(.*):(.*)", "$2", true, false, "11"},
        {"10:11:12", "(.*):(.*):(.*)", "$0", true, false, "10:11:12"},
        {"12/03/2018", "(\\d\\d)/(\\d\\d)/(\\d\\d\\d\\d)", "$3-$2-$1", true, false, "2018-03-12"},
        {"1234", "(..)$", ".$1", true, false, "12.34"},
        // With tokens processed, backslash references and escapes apply; a missing group stays.
        {"abcdef", "(cde)", "v$1w$2x\\1y\\2z", true, true, "abvcdew$2xcdey\\2zf"},
        {"abcdef", "(cde)", "v\\$1w\\\\1y", true, true, "abv$1w\\1yf"},
        // Without, the replacement is literal but for the capture references.
        {"abcdef", "(cde)", "v\\1%y", true, false, "abv\\1%yf"},
        {"abc", "(?<first>a)", "[${first}]", true, false, "[a]bc"},
        {"abc", "(?<first>a)", "[${first}]", true, true, "[a]bc"},
        {"abc", "(?<first>a)(?<second>x)?", "[${second}|${1}]", true, false, "[|a]bc"},
        {"abc", "(?<first>a)", "[${other}|${7}|$$]", true, false, "[${other}|${7}|$]bc"},
        {"abc", "(?<first>a)", "\\U${first}%LongDate%", true, false, "\\Ua%LongDate%bc"},
        {"abc", "(?<first>b)", "\\U${first}\\E!", true, true, "aB!c"},
        {"abcdef", "cd", "$1", false, false, "ab$1ef"},
        {"AbcAbc", "abc", "x", false, false, "xx"},
        {"abc", "", "x", false, false, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(ASearchReplace::SearchAndReplaceForAppleScript(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                                                                 QString::fromUtf8(c.replace), c.regex, false,
                                                                 c.process, false, false)
                      .value(),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ASearchReplace, AResultPastTheBoundFailsBeforeItIsBuilt)
{
    // "abcabc" (6) with a bound of 8: "b" by "xx" gives 8, by "xxx" gives 10.
    struct Case
    {
        const char* search;
        const char* replace;
        bool regex;
        bool process;
        bool first;
        bool last;
        const char* expected; // nullptr: too long
    };
    const Case cases[] = {
        {"b", "xx", false, false, false, false, "axxcaxxc"},
        {"b", "xxx", false, false, false, false, nullptr},
        {"b", "xxx", false, false, true, false, "axxxcabc"},
        {"b", "xxxx", false, false, true, false, nullptr},
        {"b", "xxxxx", false, false, false, true, nullptr},
        {"b", "xx", true, false, false, false, "axxcaxxc"},
        {"b", "xxx", true, false, false, false, nullptr},
        {"b", "xxx", true, true, false, false, nullptr},
        {"(b)", "$1$1$1", true, false, true, false, "abbbcabc"},
        {"(b)", "$1$1$1$1", true, false, true, false, nullptr},
        {"b", "xxxxx", true, false, false, true, nullptr},
        // A match near the start can already tell: the rest of the text still comes after it.
        {"a", "", true, false, true, false, "bcabc"},
        {"^a", "xxxxxx", true, false, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.search) + " -> " + c.replace);
        const QVResult<QString> result = ASearchReplace::SearchAndReplaceForAppleScript(
            QStringLiteral("abcabc"), QString::fromUtf8(c.search), QString::fromUtf8(c.replace), c.regex, true,
            c.process, c.first, c.last, 8);
        if (c.expected)
            EXPECT_EQ(result.value(), QString::fromUtf8(c.expected));
        else
            EXPECT_EQ(result.error(), QStringLiteral("The result of search and replace would be longer than 8 characters"));
    }
    // A text shorter in the end passes even when it starts longer than the bound.
    EXPECT_EQ(ASearchReplace::SearchAndReplaceForAppleScript(QStringLiteral("aaaaaaaaaaaa"), QStringLiteral("aa"),
                                                             QStringLiteral("b"), false, true, false, false, false, 8)
                  .value(),
              QStringLiteral("bbbbbb"));
}

TEST(ASearchReplace, AMillionReplacementsOfAThousandCharactersAreRefused)
{
    const QString text(1'000'000, QLatin1Char('x'));
    const QString thousand(1000, QLatin1Char('y'));
    for (const bool regex : {false, true})
    {
        SCOPED_TRACE(regex ? "regex" : "literal");
        const QVResult<QString> result = ASearchReplace::SearchAndReplaceForAppleScript(
            text, QStringLiteral("x"), thousand, regex, true, false, false, false);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  QStringLiteral("The result of search and replace would be longer than 33554432 characters"));
    }
}

TEST(ASearchReplace, CountsItsReplacementsAndFailsASearchTheTimeLimitEnds)
{
    struct Case
    {
        const char* text;
        const char* search;
        bool regex;
        bool caseSensitive;
        qsizetype count;
    };
    const Case cases[] = {
        {"banana", "a", false, true, 3},  {"banana", "ana", false, true, 1}, {"BaNana", "n", false, false, 2},
        {"BaNana", "n", false, true, 1},  {"banana", "a", true, true, 3},    {"banana", "x", true, true, 0},
        {"banana", "", false, true, 0},   {"banana", "(?i)A", true, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.search);
        qsizetype count = -1;
        ASSERT_TRUE(ASearchReplace::SearchAndReplaceForAppleScript(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                                                                   QStringLiteral("x"), c.regex, c.caseSensitive, false,
                                                                   false, false, ASearchReplace::kMaxResultLength, &count));
        EXPECT_EQ(count, c.count);
    }

    const int32_t saved = NSStringRegularExpressions::MatchTimeLimit();
    NSStringRegularExpressions::SetMatchTimeLimit(5);
    for (const auto& [first, last] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}})
    {
        const QVResult<QString> result = ASearchReplace::SearchAndReplaceForAppleScript(
            QString(40, QLatin1Char('a')), QStringLiteral("(a+)+b"), QStringLiteral("x"), true, true, false, first, last);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), QStringLiteral("The regular expression took longer than its time limit on this text"));
    }
    NSStringRegularExpressions::SetMatchTimeLimit(saved);
}
