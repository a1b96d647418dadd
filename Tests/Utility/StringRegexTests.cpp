#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "Utility/Text/QVRegexExtension.h"

using namespace qvr;
namespace RE = NSStringRegularExpressions;

namespace
{
QString SInStringRegex(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(SInStringRegex(item));
    return list;
}
} // namespace

TEST(StringRegex, MatchTests)
{
    const QString datePattern = SInStringRegex("^[0-9][0-9][0-9][0-9]_[0-9][0-9]_[0-9][0-9][.]plist$");
    EXPECT_FALSE(isMatchedByRegex(SInStringRegex(".DS_Store"), datePattern));
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("0000_01_01.plist"), datePattern));

    const QString password = SInStringRegex("^(?i:PW|Password)");
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("PWVariable"), password));
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("password Variable"), password));
    EXPECT_FALSE(isMatchedByRegex(SInStringRegex("Variable"), password));

    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("ABC"), SInStringRegex("abc"), kQVRegexCaseInsensitive));
    EXPECT_FALSE(isMatchedByRegex(SInStringRegex("ABC"), SInStringRegex("abc")));
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("a.c"), SInStringRegex("."), kQVRegexIgnoreMetacharacters));
    EXPECT_FALSE(isMatchedByRegex(SInStringRegex("abc"), SInStringRegex("."), kQVRegexIgnoreMetacharacters));
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("a\nb"), SInStringRegex("^b$"), kQVRegexAnchorsMatchLines));
    EXPECT_FALSE(isMatchedByRegex(SInStringRegex("a\nb"), SInStringRegex("^b$")));
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("a\nb"), SInStringRegex("a.b"), kQVRegexDotMatchesLineSeparators));
    // An empty match counts as a match.
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex(""), SInStringRegex("^")));
    EXPECT_EQ(rangeOfRegex(SInStringRegex("xyz"), SInStringRegex("^")), QVRange(0, 0));
}

TEST(StringRegex, RangesWithMatchingOptions)
{
    const QString text = SInStringRegex("one two thr fou\nfiv six sev eig\n");
    const auto options = kQVMatchingWithTransparentBounds | kQVMatchingWithoutAnchoringBounds;
    const QString lineStart = SInStringRegex("(?m)^(.+?) ");
    QVRange first = rangeOfRegex(text, lineStart, kQVRegexNoOptions, options, QVRange(0, text.size()), 0);
    EXPECT_EQ(first, QVRange(0, 4));
    QVRange second = rangeOfRegex(text, lineStart, kQVRegexNoOptions, options,
                                  QVRange(first.end(), text.size() - first.end()), 0);
    EXPECT_EQ(second, QVRange(16, 4));
    // Without the options the sub-range's start counts as a line start.
    EXPECT_EQ(rangeOfRegex(text, lineStart, kQVRegexNoOptions, QVRange(4, text.size() - 4)), QVRange(4, 4));

    const QString afterSpace = SInStringRegex("(?<= )(.+?) ");
    first = rangeOfRegex(text, afterSpace, kQVRegexNoOptions, options, QVRange(0, text.size()), 0);
    EXPECT_EQ(first, QVRange(4, 4));
    second = rangeOfRegex(text, afterSpace, kQVRegexNoOptions, options,
                          QVRange(first.end(), text.size() - first.end()), 0);
    EXPECT_EQ(second, QVRange(8, 4));

    // Anchored: only a match at the start of the range.
    EXPECT_EQ(rangeOfRegex(SInStringRegex("xxab"), SInStringRegex("ab"), kQVRegexNoOptions, kQVMatchingAnchored, QVRange(0, 4), 0),
              kQVNoRange);
    EXPECT_EQ(rangeOfRegex(SInStringRegex("xxab"), SInStringRegex("ab"), kQVRegexNoOptions, kQVMatchingAnchored, QVRange(2, 2), 0),
              QVRange(2, 2));

    // Captures: a group that took no part, a group beyond the pattern's, a range outside the text.
    EXPECT_EQ(rangeOfRegex(SInStringRegex("key=value"), SInStringRegex("(\\w+)=(\\w+)"), kQVRegexNoOptions, QVRange(0, 9), 2),
              QVRange(4, 5));
    EXPECT_EQ(rangeOfRegex(SInStringRegex("b"), SInStringRegex("(a)?b"), kQVRegexNoOptions, QVRange(0, 1), 1), kQVNoRange);
    EXPECT_EQ(rangeOfRegex(SInStringRegex("b"), SInStringRegex("(a)?b"), kQVRegexNoOptions, QVRange(0, 1), 2), kQVNoRange);
    EXPECT_EQ(rangeOfRegex(SInStringRegex("abc"), SInStringRegex("a"), QVRange(2, 5)), kQVNoRange);
}

TEST(StringRegex, TextsOfMatches)
{
    EXPECT_EQ(stringByMatching(SInStringRegex("key=value"), SInStringRegex("=(\\w+)"), 1), SInStringRegex("value"));
    EXPECT_EQ(stringByMatching(SInStringRegex("key=value"), SInStringRegex("=\\w+")), SInStringRegex("=value"));
    EXPECT_EQ(stringByMatching(SInStringRegex("KEY"), SInStringRegex("key"), kQVRegexCaseInsensitive), SInStringRegex("KEY"));
    EXPECT_EQ(stringByMatching(SInStringRegex("key"), SInStringRegex("x")), std::nullopt);
    EXPECT_EQ(stringByMatching(SInStringRegex("b"), SInStringRegex("(a)?b"), 1), std::nullopt);
    // An empty match is an empty text, not nil.
    EXPECT_EQ(stringByMatching(SInStringRegex("abc"), SInStringRegex("x*")), SInStringRegex(""));

    EXPECT_EQ(stringsMatchedByRegex(SInStringRegex("a1b22c333"), SInStringRegex("\\d+")), L({"1", "22", "333"}));
    EXPECT_EQ(stringsMatchedByRegex(SInStringRegex("abc"), SInStringRegex("\\d+")), QStringList());
    // The enumeration ends after a match that reached the end of the input.
    EXPECT_EQ(stringsMatchedByRegex(SInStringRegex("baaa"), SInStringRegex("a*")), L({"", "aaa"}));

    EXPECT_EQ(captureComponentsMatchedByRegex(SInStringRegex("%Calculate%1+2%:Calculation"), SInStringRegex("(.*?):(.*)")),
              L({"%Calculate%1+2%:Calculation", "%Calculate%1+2%", "Calculation"}));
    EXPECT_EQ(captureComponentsMatchedByRegex(SInStringRegex("b"), SInStringRegex("(a)?(b)")), L({"b", "", "b"}));
    EXPECT_EQ(captureComponentsMatchedByRegex(SInStringRegex("abc"), SInStringRegex("(x)")), std::nullopt);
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
        EXPECT_EQ(componentsSeparatedByRegex(SInStringRegex(c.text), SInStringRegex(c.pattern)), c.expected) << c.text;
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
        EXPECT_EQ(stringByReplacingOccurrencesOfRegex(SInStringRegex(c.text), SInStringRegex(c.pattern), SInStringRegex(c.replacement)),
                  SInStringRegex(c.expected))
            << c.text << " / " << c.pattern << " / " << c.replacement;
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(SInStringRegex("ABC abc"), SInStringRegex("abc"), SInStringRegex("x"), kQVRegexCaseInsensitive),
              SInStringRegex("x x"));
    // Empty matches step over a surrogate pair as one character.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(SInStringRegex("😀"), SInStringRegex(""), SInStringRegex("-")), SInStringRegex("😀"));
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(SInStringRegex("😀"), SInStringRegex("x*"), SInStringRegex("-")), SInStringRegex("-😀-"));
}

TEST(StringRegex, CallbackReplacementAgreesWithTemplates)
{
    const QString text = SInStringRegex("line 1\nline 2\nline 3\n");
    int calls = 0;
    const QString viaBlock = qvr_stringByReplacingOccurrencesOfRegex(
        text, SInStringRegex("(.*?)"),
        [&](const QString&, const QVRegexMatch& match, QVRange, bool&) -> std::optional<QString>
        {
            ++calls;
            return QStringLiteral("x%1x").arg(text.mid(match.rangeAt(1).location, match.rangeAt(1).length));
        });
    EXPECT_EQ(viaBlock, stringByReplacingOccurrencesOfRegex(text, SInStringRegex("(.*?)"), SInStringRegex("x$1x")));
    EXPECT_EQ(calls, 22);

    // nil removes the match; the stop flag ends the replacement with the rest copied.
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(SInStringRegex("a1b2c3"), SInStringRegex("\\d"),
                                                      [](const QString&, const QVRegexMatch&, QVRange, bool&)
                                                      { return std::optional<QString>(); }),
              SInStringRegex("abc"));
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(SInStringRegex("a1b2c3"), SInStringRegex("\\d"),
                                                      [](const QString& matched, const QVRegexMatch&, QVRange,
                                                         bool& stop) -> std::optional<QString>
                                                      {
                                                          stop = true;
                                                          return QStringLiteral("<%1>").arg(matched);
                                                      }),
              SInStringRegex("a<1>b2c3"));

    std::vector<QVRange> seen;
    qvr_enumerateOccurrencesOfRegex(SInStringRegex("a1b22"), SInStringRegex("\\d+"),
                                    [&](const QVRegexMatch& match, QVRange range, bool&)
                                    {
                                        EXPECT_EQ(match.range(), range);
                                        seen.push_back(range);
                                    });
    EXPECT_EQ(seen, (std::vector<QVRange>{QVRange(1, 1), QVRange(3, 2)}));
}

TEST(StringRegex, InPlaceReplacement)
{
    QString text = SInStringRegex("a1b22c333");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, SInStringRegex("\\d+"), SInStringRegex("<$0>")), 3);
    EXPECT_EQ(text, SInStringRegex("a<1>b<22>c<333>"));

    // Only matches inside the range; the range's ends are anchors.
    text = SInStringRegex("aaa aaa aaa");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, SInStringRegex("^a"), SInStringRegex("X"), kQVRegexNoOptions, QVRange(4, 3)), 1);
    EXPECT_EQ(text, SInStringRegex("aaa Xaa aaa"));
    text = SInStringRegex("abc");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, SInStringRegex("x"), SInStringRegex("y")), 0);
    EXPECT_EQ(text, SInStringRegex("abc"));

    // A callback that edits the text itself; later matches are shifted by its edits.
    text = SInStringRegex("a1b22c333");
    const qsizetype edits = qvr_slow_replaceOccurrencesOfRegex(
        text, SInStringRegex("\\d+"),
        [&](const QVRegexMatch& match, QVRange range, qsizetype& end, bool&)
        {
            EXPECT_EQ(match.range(), range);
            text.replace(range.location, range.length, QStringLiteral("#"));
            end = range.location + 1;
        });
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(text, SInStringRegex("a#b#c#"));

    text = SInStringRegex("one two three");
    EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(
                  text, SInStringRegex("\\w+"),
                  [](const QString& matched, const QVRegexMatch&, QVRange, bool&) -> std::optional<QString>
                  { return matched.size() == 3 ? std::optional<QString>(matched.toUpper()) : std::nullopt; }),
              3);
    EXPECT_EQ(text, SInStringRegex("ONE TWO "));
}

TEST(StringRegex, InvalidAndEmptyPatternsMatchNothing)
{
    for (const QString& pattern : {SInStringRegex("(unclosed"), SInStringRegex("")})
    {
        QString text = SInStringRegex("some text");
        EXPECT_EQ(RE::RegularExpressionWithPattern(pattern, kQVRegexNoOptions), nullptr);
        EXPECT_FALSE(isMatchedByRegex(text, pattern));
        EXPECT_EQ(rangeOfRegex(text, pattern), kQVNoRange);
        EXPECT_EQ(stringByMatching(text, pattern), std::nullopt);
        EXPECT_EQ(stringsMatchedByRegex(text, pattern), std::nullopt);
        EXPECT_EQ(captureComponentsMatchedByRegex(text, pattern), std::nullopt);
        EXPECT_EQ(componentsSeparatedByRegex(text, pattern), std::nullopt);
        EXPECT_EQ(stringByReplacingOccurrencesOfRegex(text, pattern, SInStringRegex("x")), text);
        EXPECT_EQ(
            qvr_stringByReplacingOccurrencesOfRegex(
                text, pattern, [](const QString&, const QVRegexMatch&, QVRange, bool&) { return SInStringRegex("x"); }),
            text);
        EXPECT_EQ(qvr_slow_replaceOccurrencesOfRegex(text, pattern, SInStringRegex("x")), 0);
        EXPECT_EQ(text, SInStringRegex("some text"));
    }
}

TEST(StringRegex, PatternCaches)
{
    RE::EmptyCachesForTesting();
    const QString pattern = SInStringRegex("cache-me");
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
    EXPECT_EQ(RE::RegularExpressionWithPattern(SInStringRegex("[bad"), kQVRegexNoOptions), nullptr);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 2);

    RE::EmptyCachesForTesting();
    for (int i = 0; i < 101; ++i)
        ASSERT_NE(RE::RegularExpressionWithPattern(QStringLiteral("p%1").arg(i), kQVRegexNoOptions), nullptr);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 101);
    RE::RegularExpressionWithPattern(SInStringRegex("p101"), kQVRegexNoOptions);
    EXPECT_EQ(RE::CacheCountForTesting(kQVRegexNoOptions), 1);
    // An expression in use survives the emptying.
    EXPECT_TRUE(isMatchedByRegex(SInStringRegex("cache-me"), plain->pattern()));
}

TEST(StringRegex, RunawayPatternTimesOutAsNoMatch)
{
    const int32_t saved = RE::MatchTimeLimit();
    RE::SetMatchTimeLimit(5);
    const QString text = QString(40, QLatin1Char('a'));
    EXPECT_FALSE(isMatchedByRegex(text, SInStringRegex("(a+)+b")));
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(text, SInStringRegex("(a+)+b"), SInStringRegex("x")), text);
    // Callers that must not take a search cut short for one that found everything can tell.
    bool gaveUp = false;
    int calls = 0;
    qvr_enumerateOccurrencesOfRegex(
        text, SInStringRegex("(a+)+b"), kQVRegexNoOptions, [&](const QVRegexMatch&, QVRange, bool&) { ++calls; }, &gaveUp);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(
                  text, SInStringRegex("(a+)+b"), kQVRegexNoOptions,
                  [&](const QString&, const QVRegexMatch&, QVRange, bool&) { return std::optional<QString>(); },
                  &gaveUp),
              text);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(qvr_stringByReplacingOccurrencesOfRegex(
                  SInStringRegex("aab"), SInStringRegex("a"), kQVRegexNoOptions,
                  [&](const QString&, const QVRegexMatch&, QVRange, bool&) { return std::optional<QString>(SInStringRegex("x")); },
                  &gaveUp),
              SInStringRegex("xxb"));
    EXPECT_FALSE(gaveUp);
    // Many quick matches are not cut short: the limit holds for each attempt, not the whole pass.
    const QString many = SInStringRegex("ab").repeated(200000);
    EXPECT_EQ(stringsMatchedByRegex(many, SInStringRegex("b"))->size(), 200000);
    // A match found only after a long backtrack gives up under the short limit and is found
    // again once the limit is back, with the matcher this thread keeps for the pattern.
    const QString late = SInStringRegex("a").repeated(20) + SInStringRegex("y");
    const QString slowPattern = SInStringRegex("(a+)+b|a+y");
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
        {"(?<first>a)(b)(?<third>c)", kQVRegexNoOptions, {{SInStringRegex("first"), 1}, {SInStringRegex("third"), 3}}},
        {"(?<x1>a)|(?<Y>b)", kQVRegexCaseInsensitive, {{SInStringRegex("x1"), 1}, {SInStringRegex("Y"), 2}}},
        // Look-behinds and escaped or classed look-alikes name nothing.
        {"(?<=a)(?<!b)\\Q(?<no>x)\\E", kQVRegexNoOptions, {}},
        {"[(?<no>]+(?<yes>z)", kQVRegexNoOptions, {{SInStringRegex("yes"), 1}}},
        {"(?<first>a)", kQVRegexIgnoreMetacharacters, {}},
        {"(a)(b)", kQVRegexNoOptions, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        const QVRegularExpressionPtr expression = RE::RegularExpressionWithPattern(SInStringRegex(c.pattern), c.options);
        ASSERT_TRUE(expression);
        EXPECT_EQ(expression->groupNames(), c.names);
    }
}

TEST(StringRegex, Escaping)
{
    EXPECT_EQ(qvr_stringByEscapingForRegularExpression(SInStringRegex("a.b c")), SInStringRegex("a\\x2Eb\\x20c"));
    EXPECT_EQ(qvr_stringByEscapingForRegularExpression(SInStringRegex("é\x7F")), SInStringRegex("é\\x7F"));
    const QString literal = SInStringRegex("1+1=2? (yes) [really] $5 ^_^ \\o/ {x}|y");
    const QString escaped = qvr_stringByEscapingForRegularExpression(literal);
    EXPECT_EQ(stringByMatching(SInStringRegex("say ") + literal + SInStringRegex(" now"), escaped), literal);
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
                    if (stringByReplacingOccurrencesOfRegex(QStringLiteral("a-%1-b").arg(i % 7), SInStringRegex("-(\\d)-"),
                                                            SInStringRegex("<$1>")) != QStringLiteral("a<%1>b").arg(i % 7))
                        ++failures;
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(StringRegex, CallbacksMayUseTheSamePattern)
{
    // The outer pass keeps its matcher while the callback matches with the same pattern.
    const QString pattern = SInStringRegex("\\d+");
    const QString result = qvr_stringByReplacingOccurrencesOfRegex(
        SInStringRegex("a1 b22 c333"), pattern,
        [&](const QString& matched, const QVRegexMatch&, QVRange, bool&)
        {
            return std::optional<QString>(
                QStringLiteral("%1").arg(stringsMatchedByRegex(matched + SInStringRegex("x9"), pattern)->size()));
        });
    EXPECT_EQ(result, SInStringRegex("a2 b2 c2"));
}
