#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "Utility/Text/QVRegexExtension.h"
#include "TestSupport.h"

using namespace qvr;
namespace RE = NSStringRegularExpressions;

namespace
{
QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(S(item));
    return list;
}
} // namespace

TEST(StringRegex, MatchTests)
{
    const QString datePattern = S("^[0-9][0-9][0-9][0-9]_[0-9][0-9]_[0-9][0-9][.]plist$");
    EXPECT_FALSE(isMatchedByRegex(S(".DS_Store"), datePattern));
    EXPECT_TRUE(isMatchedByRegex(S("0000_01_01.plist"), datePattern));

    const QString password = S("^(?i:PW|Password)");
    EXPECT_TRUE(isMatchedByRegex(S("PWVariable"), password));
    EXPECT_TRUE(isMatchedByRegex(S("password Variable"), password));
    EXPECT_FALSE(isMatchedByRegex(S("Variable"), password));

    EXPECT_TRUE(isMatchedByRegex(S("ABC"), S("abc"), kQVRegexCaseInsensitive));
    EXPECT_FALSE(isMatchedByRegex(S("ABC"), S("abc")));
    EXPECT_TRUE(isMatchedByRegex(S("a.c"), S("."), kQVRegexIgnoreMetacharacters));
    EXPECT_FALSE(isMatchedByRegex(S("abc"), S("."), kQVRegexIgnoreMetacharacters));
    EXPECT_TRUE(isMatchedByRegex(S("a\nb"), S("^b$"), kQVRegexAnchorsMatchLines));
    EXPECT_FALSE(isMatchedByRegex(S("a\nb"), S("^b$")));
    EXPECT_TRUE(isMatchedByRegex(S("a\nb"), S("a.b"), kQVRegexDotMatchesLineSeparators));
    // An empty match counts as a match.
    EXPECT_TRUE(isMatchedByRegex(S(""), S("^")));
    EXPECT_EQ(rangeOfRegex(S("xyz"), S("^")), QVRange(0, 0));
}

TEST(StringRegex, RangesWithMatchingOptions)
{
    const QString text = S("one two thr fou\nfiv six sev eig\n");
    const auto options = kQVMatchingWithTransparentBounds | kQVMatchingWithoutAnchoringBounds;
    const QString lineStart = S("(?m)^(.+?) ");
    QVRange first = rangeOfRegex(text, lineStart, kQVRegexNoOptions, options, QVRange(0, text.size()), 0);
    EXPECT_EQ(first, QVRange(0, 4));
    QVRange second = rangeOfRegex(text, lineStart, kQVRegexNoOptions, options,
                                  QVRange(first.end(), text.size() - first.end()), 0);
    EXPECT_EQ(second, QVRange(16, 4));
    // Without the options the sub-range's start counts as a line start.
    EXPECT_EQ(rangeOfRegex(text, lineStart, kQVRegexNoOptions, QVRange(4, text.size() - 4)), QVRange(4, 4));

    const QString afterSpace = S("(?<= )(.+?) ");
    first = rangeOfRegex(text, afterSpace, kQVRegexNoOptions, options, QVRange(0, text.size()), 0);
    EXPECT_EQ(first, QVRange(4, 4));
    second = rangeOfRegex(text, afterSpace, kQVRegexNoOptions, options,
                          QVRange(first.end(), text.size() - first.end()), 0);
    EXPECT_EQ(second, QVRange(8, 4));

    // Anchored: only a match at the start of the range.
    EXPECT_EQ(rangeOfRegex(S("xxab"), S("ab"), kQVRegexNoOptions, kQVMatchingAnchored, QVRange(0, 4), 0),
              kQVNoRange);
    EXPECT_EQ(rangeOfRegex(S("xxab"), S("ab"), kQVRegexNoOptions, kQVMatchingAnchored, QVRange(2, 2), 0),
              QVRange(2, 2));

    // Captures: a group that took no part, a group beyond the pattern's, a range outside the text.
    EXPECT_EQ(rangeOfRegex(S("key=value"), S("(\\w+)=(\\w+)"), kQVRegexNoOptions, QVRange(0, 9), 2),
              QVRange(4, 5));
    EXPECT_EQ(rangeOfRegex(S("b"), S("(a)?b"), kQVRegexNoOptions, QVRange(0, 1), 1), kQVNoRange);
    EXPECT_EQ(rangeOfRegex(S("b"), S("(a)?b"), kQVRegexNoOptions, QVRange(0, 1), 2), kQVNoRange);
    EXPECT_EQ(rangeOfRegex(S("abc"), S("a"), QVRange(2, 5)), kQVNoRange);
}

TEST(StringRegex, TextsOfMatches)
{
    EXPECT_EQ(stringByMatching(S("key=value"), S("=(\\w+)"), 1), S("value"));
    EXPECT_EQ(stringByMatching(S("key=value"), S("=\\w+")), S("=value"));
    EXPECT_EQ(stringByMatching(S("KEY"), S("key"), kQVRegexCaseInsensitive), S("KEY"));
    EXPECT_EQ(stringByMatching(S("key"), S("x")), std::nullopt);
    EXPECT_EQ(stringByMatching(S("b"), S("(a)?b"), 1), std::nullopt);
    // An empty match is an empty text, not nil.
    EXPECT_EQ(stringByMatching(S("abc"), S("x*")), S(""));

    EXPECT_EQ(stringsMatchedByRegex(S("a1b22c333"), S("\\d+")), L({"1", "22", "333"}));
    EXPECT_EQ(stringsMatchedByRegex(S("abc"), S("\\d+")), QStringList());
    // The enumeration ends after a match that reached the end of the input.
    EXPECT_EQ(stringsMatchedByRegex(S("baaa"), S("a*")), L({"", "aaa"}));

    EXPECT_EQ(captureComponentsMatchedByRegex(S("%Calculate%1+2%:Calculation"), S("(.*?):(.*)")),
              L({"%Calculate%1+2%:Calculation", "%Calculate%1+2%", "Calculation"}));
    EXPECT_EQ(captureComponentsMatchedByRegex(S("b"), S("(a)?(b)")), L({"b", "", "b"}));
    EXPECT_EQ(captureComponentsMatchedByRegex(S("abc"), S("(x)")), std::nullopt);
}

TEST(StringRegex, Splitting)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        QStringList expected;
    } cases[] = {
        {"a,b,,d", ",", L({"a", "b", "", "d"})},
        {",a", ",", L({"", "a"})},
        {"a,", ",", L({"a", ""})},
        {"no match", ",", L({"no match"})},
        {"", ",", L({""})},
        {"one  two\tthree", "\\s+", L({"one", "two", "three"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(componentsSeparatedByRegex(S(c.text), S(c.pattern)), c.expected) << c.text;
}

TEST(StringRegex, TemplateReplacement)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"15.00000000", "0+$", "", "15."},
        {"15.", "\\.$", "", "15"},
        {"20171002-151202-29122-1-fail.txt", "-(fail|working)", "-mail", "20171002-151202-29122-1-mail.txt"},
        {"$1,234.56", "^\\$", "", "1,234.56"},
        {"line 1\nline 2\nline 3\n", "(.*?)", "x$1x",
         "xxlxxixxnxxexx xx1xx\nxxlxxixxnxxexx xx2xx\nxxlxxixxnxxexx xx3xx\nxx"},
        // Template syntax: groups, escapes, a dollar that names no group, a group the pattern lacks.
        {"key=value", "(\\w+)=(\\w+)", "$2=$1", "value=key"},
        {"key=value", "(\\w+)=(\\w+)", "$0!", "key=value!"},
        {"ab", "(a)", "\\$1\\\\", "$1\\b"},
        {"ab", "(a)", "$x$", "$x$b"},
        {"ab", "(a)", "[$5]", "[]b"},
        {"ab", "(a)", "$10", "a0b"},
        {"abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "$11$10$1", "kja"},
        {"ab", "(a)", "end\\", "endb"},
        {"aaa", "a", "b", "bbb"},
        {"no match", "x", "y", "no match"},
        {"😀a😀", "a", "-", "😀-😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringByReplacingOccurrencesOfRegex(S(c.text), S(c.pattern), S(c.replacement)),
                  S(c.expected))
            << c.text << " / " << c.pattern << " / " << c.replacement;
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(S("ABC abc"), S("abc"), S("x"), kQVRegexCaseInsensitive),
              S("x x"));
    // Empty matches step over a surrogate pair as one character.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(S("😀"), S(""), S("-")), S("😀"));
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(S("😀"), S("x*"), S("-")), S("-😀-"));
}

TEST(StringRegex, CallbackReplacementAgreesWithTemplates)
{
    const QString text = S("line 1\nline 2\nline 3\n");
    int calls = 0;
    const QString viaBlock = qvr_stringByReplacingOccurrencesOfRegex(
        text, S("(.*?)"),
        [&](const QString&, const QVRegexMatch& match, QVRange, bool&) -> std::optional<QString>
        {
            ++calls;
            return QStringLiteral("x%1x").arg(text.mid(match.rangeAt(1).location, match.rangeAt(1).length));
        });
    EXPECT_EQ(viaBlock, stringByReplacingOccurrencesOfRegex(text, S("(.*?)"), S("x$1x")));
    EXPECT_EQ(calls, 22);

    // nil removes the match; the stop flag ends the replacement with the rest copied.
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(S("a1b2c3"), S("\\d"),
                                                      [](const QString&, const QVRegexMatch&, QVRange, bool&)
                                                      { return std::optional<QString>(); }),
              S("abc"));
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(S("a1b2c3"), S("\\d"),
                                                      [](const QString& matched, const QVRegexMatch&, QVRange,
                                                         bool& stop) -> std::optional<QString>
                                                      {
                                                          stop = true;
                                                          return QStringLiteral("<%1>").arg(matched);
                                                      }),
              S("a<1>b2c3"));

    std::vector<QVRange> seen;
    qvr_enumerateOccurrencesOfRegex(S("a1b22"), S("\\d+"),
                                    [&](const QVRegexMatch& match, QVRange range, bool&)
                                    {
                                        EXPECT_EQ(match.range(), range);
                                        seen.push_back(range);
                                    });
    EXPECT_EQ(seen, (std::vector<QVRange>{QVRange(1, 1), QVRange(3, 2)}));
}

TEST(StringRegex, InPlaceReplacement)
{
    QString text = S("a1b22c333");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, S("\\d+"), S("<$0>")), 3);
    EXPECT_EQ(text, S("a<1>b<22>c<333>"));

    // Only matches inside the range; the range's ends are anchors.
    text = S("aaa aaa aaa");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, S("^a"), S("X"), kQVRegexNoOptions, QVRange(4, 3)), 1);
    EXPECT_EQ(text, S("aaa Xaa aaa"));
    text = S("abc");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, S("x"), S("y")), 0);
    EXPECT_EQ(text, S("abc"));

    // A callback that edits the text itself; later matches are shifted by its edits.
    text = S("a1b22c333");
    const qsizetype edits = qvr_slow_replaceOccurrencesOfRegex(
        text, S("\\d+"),
        [&](const QVRegexMatch& match, QVRange range, qsizetype& end, bool&)
        {
            EXPECT_EQ(match.range(), range);
            text.replace(range.location, range.length, QStringLiteral("#"));
            end = range.location + 1;
        });
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(text, S("a#b#c#"));

    text = S("one two three");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(
                  text, S("\\w+"),
                  [](const QString& matched, const QVRegexMatch&, QVRange, bool&) -> std::optional<QString>
                  { return matched.size() == 3 ? std::optional<QString>(matched.toUpper()) : std::nullopt; }),
              3);
    EXPECT_EQ(text, S("ONE TWO "));
}

TEST(StringRegex, InvalidAndEmptyPatternsMatchNothing)
{
    for (const QString& pattern : {S("(unclosed"), S("")})
    {
        QString text = S("some text");
        EXPECT_EQ(RE::RegularExpressionWithPattern(pattern, kQVRegexNoOptions), nullptr);
        EXPECT_FALSE(isMatchedByRegex(text, pattern));
        EXPECT_EQ(rangeOfRegex(text, pattern), kQVNoRange);
        EXPECT_EQ(stringByMatching(text, pattern), std::nullopt);
        EXPECT_EQ(stringsMatchedByRegex(text, pattern), std::nullopt);
        EXPECT_EQ(captureComponentsMatchedByRegex(text, pattern), std::nullopt);
        EXPECT_EQ(componentsSeparatedByRegex(text, pattern), std::nullopt);
        EXPECT_EQ(stringByReplacingOccurrencesOfRegex(text, pattern, S("x")), text);
        EXPECT_EQ(
            qvr_stringByReplacingOccurrencesOfRegex(
                text, pattern, [](const QString&, const QVRegexMatch&, QVRange, bool&) { return S("x"); }),
            text);
        EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, pattern, S("x")), 0);
        EXPECT_EQ(text, S("some text"));
    }
}

TEST(StringRegex, PatternCaches)
{
    RE::EmptyCachesForTesting();
    const QString pattern = S("cache-me");
    const QVRegularExpressionPtr plain = RE::RegularExpressionWithPattern(pattern, kQVRegexNoOptions);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(RE::RegularExpressionWithPattern(pattern, kQVRegexNoOptions), plain);
    EXPECT_NE(RE::RegularExpressionWithPattern(pattern, kQVRegexCaseInsensitive), plain);
    EXPECT_NE(RE::RegularExpressionWithPattern(pattern, kQVRegexAllowCommentsAndWhitespace), nullptr);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 1);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexCaseInsensitive), 1);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexAllowCommentsAndWhitespace), 1);
    // Options 2 and 16 share the general cache under different keys.
    RE::RegularExpressionWithPattern(pattern, kQVRegexAnchorsMatchLines);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexAllowCommentsAndWhitespace), 2);

    // A bad pattern is remembered as such.
    EXPECT_EQ(RE::RegularExpressionWithPattern(S("[bad"), kQVRegexNoOptions), nullptr);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 2);

    RE::EmptyCachesForTesting();
    for (int i = 0; i < 101; ++i)
        ASSERT_NE(RE::RegularExpressionWithPattern(QStringLiteral("p%1").arg(i), kQVRegexNoOptions), nullptr);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 101);
    RE::RegularExpressionWithPattern(S("p101"), kQVRegexNoOptions);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 1);
    // An expression in use survives the emptying.
    EXPECT_TRUE(isMatchedByRegex(S("cache-me"), plain->pattern()));
}

TEST(StringRegex, RunawayPatternTimesOutAsNoMatch)
{
    const int32_t saved = RE::MatchTimeLimit();
    RE::SetMatchTimeLimit(5);
    const QString text = QString(40, QLatin1Char('a'));
    EXPECT_FALSE(isMatchedByRegex(text, S("(a+)+b")));
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(text, S("(a+)+b"), S("x")), text);
    // Callers that must not take a search cut short for one that found everything can tell.
    bool gaveUp = false;
    int calls = 0;
    qvr_enumerateOccurrencesOfRegex(
        text, S("(a+)+b"), kQVRegexNoOptions, [&](const QVRegexMatch&, QVRange, bool&) { ++calls; }, &gaveUp);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(
                  text, S("(a+)+b"), kQVRegexNoOptions,
                  [&](const QString&, const QVRegexMatch&, QVRange, bool&) { return std::optional<QString>(); },
                  &gaveUp),
              text);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(
                  S("aab"), S("a"), kQVRegexNoOptions,
                  [&](const QString&, const QVRegexMatch&, QVRange, bool&) { return std::optional<QString>(S("x")); },
                  &gaveUp),
              S("xxb"));
    EXPECT_FALSE(gaveUp);
    // Many quick matches are not cut short: the limit holds for each attempt, not the whole pass.
    const QString many = S("ab").repeated(200000);
    EXPECT_EQ(stringsMatchedByRegex(many, S("b"))->size(), 200000);
    // A match found only after a long backtrack gives up under the short limit and is found
    // again once the limit is back, with the matcher this thread keeps for the pattern.
    const QString late = S("a").repeated(20) + S("y");
    const QString slowPattern = S("(a+)+b|a+y");
    EXPECT_FALSE(isMatchedByRegex(late, slowPattern));
    RE::SetMatchTimeLimit(saved);
    EXPECT_EQ(rangeOfRegex(late, slowPattern), QVRange(0, 21));
}

TEST(StringRegex, NamedGroupsAreKnownByNumber)
{
    struct Case
    {
        const char* pattern;
        QVRegexOptions options;
        std::map<QString, qsizetype> names;
    };
    const Case cases[] = {
        {"(?<first>a)(b)(?<third>c)", kQVRegexNoOptions, {{S("first"), 1}, {S("third"), 3}}},
        {"(?<x1>a)|(?<Y>b)", kQVRegexCaseInsensitive, {{S("x1"), 1}, {S("Y"), 2}}},
        // Look-behinds and escaped or classed look-alikes name nothing.
        {"(?<=a)(?<!b)\\Q(?<no>x)\\E", kQVRegexNoOptions, {}},
        {"[(?<no>]+(?<yes>z)", kQVRegexNoOptions, {{S("yes"), 1}}},
        {"(?<first>a)", kQVRegexIgnoreMetacharacters, {}},
        {"(a)(b)", kQVRegexNoOptions, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        const QVRegularExpressionPtr expression = RE::RegularExpressionWithPattern(S(c.pattern), c.options);
        ASSERT_TRUE(expression);
        EXPECT_EQ(expression->groupNames(), c.names);
    }
}

TEST(StringRegex, Escaping)
{
    EXPECT_EQ(qvr_stringByEscapingForRegularExpression(S("a.b c")), S("a\\x2Eb\\x20c"));
    EXPECT_EQ(qvr_stringByEscapingForRegularExpression(S("é\x7F")), S("é\\x7F"));
    const QString literal = S("1+1=2? (yes) [really] $5 ^_^ \\o/ {x}|y");
    const QString escaped = qvr_stringByEscapingForRegularExpression(literal);
    EXPECT_EQ(stringByMatching(S("say ") + literal + S(" now"), escaped), literal);
}

TEST(StringRegex, ConcurrentUseSharesTheCache)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 500; ++i)
                    if (stringByReplacingOccurrencesOfRegex(QStringLiteral("a-%1-b").arg(i % 7), S("-(\\d)-"),
                                                            S("<$1>")) != QStringLiteral("a<%1>b").arg(i % 7))
                        ++failures;
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(StringRegex, CallbacksMayUseTheSamePattern)
{
    // The outer pass keeps its matcher while the callback matches with the same pattern.
    const QString pattern = S("\\d+");
    const QString result = qvr_stringByReplacingOccurrencesOfRegex(
        S("a1 b22 c333"), pattern,
        [&](const QString& matched, const QVRegexMatch&, QVRange, bool&)
        {
            return std::optional<QString>(
                QStringLiteral("%1").arg(stringsMatchedByRegex(matched + S("x9"), pattern)->size()));
        });
    EXPECT_EQ(result, S("a2 b2 c2"));
}
