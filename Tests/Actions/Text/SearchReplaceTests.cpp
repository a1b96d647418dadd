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

// ---------------------------------------------------------------------------------------------
// The action

#include "Actions/Variables/VariableActionFixture.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "TestSupport.h"

namespace
{
QVariantMap Replacing(const char* type, const char* search, const char* replace, const char* which = "All")
{
    return QVariantMap{{"MacroActionType", "SearchReplace"},
                       {"Action", type},
                       {"Search", S(search)},
                       {"Replace", S(replace)},
                       {"Which", which}};
}

// The action on a typed text, taken as it is.
std::optional<QString> OnPlain(QVariantMap dictionary, const char* text, QString* message = nullptr)
{
    dictionary.insert("Source", "Text");
    dictionary.insert("Text", S(text));
    dictionary.insert("TextProcessingMode", "Nothing");
    const auto action = Load(dictionary);
    std::optional<QVStyledText> result;
    QString failure;
    static_cast<ASearchReplace&>(*action).TryAction(result, failure);
    if (message)
        *message = failure;
    if (!result)
        return std::nullopt;
    EXPECT_TRUE(result->wasPlainText());
    return result->String();
}

QVTextAttributes Style(int word)
{
    QVTextAttributes style;
    style.bold = word == 0;
    style.italic = word == 1;
    style.underline = word == 2;
    return style;
}

// Three words, each in a style of its own, with plain spaces between.
QVStyledText ThreeStyledWords(const QString& word)
{
    std::vector<QVTextRun> runs;
    QString text;
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            text += u' ';
        runs.push_back(QVTextRun{text.size(), word.size(), Style(i)});
        text += word;
    }
    return QVStyledText::FromRuns(text, std::move(runs));
}
} // namespace

TEST(SearchReplaceAction, EachModeOnPlainAndOnStyledTextKeepingStyles)
{
    struct Case
    {
        const char* type;
        const char* search;
        const char* which;
        const char* expected;
    };
    const Case cases[] = {
        {"CaseSensitiveString", "bc", "All", "axydefg axydefg axydefg"},
        {"CaseSensitiveString", "bc", "First", "axydefg abcdefg abcdefg"},
        {"CaseSensitiveString", "bc", "Last", "abcdefg abcdefg axydefg"},
        {"IgnoreCaseRegEx", "c\\w+", "All", "abxy abxy abxy"},
        {"IgnoreCaseRegEx", "c\\w+", "First", "abxy abcdefg abcdefg"},
        {"IgnoreCaseRegEx", "c\\w+", "Last", "abcdefg abcdefg abxy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.search, c.which).toStdString());
        const QVariantMap dictionary = Replacing(c.type, c.search, "xy", c.which);
        EXPECT_EQ(OnPlain(dictionary, "abcdefg abcdefg abcdefg"), S(c.expected));

        // Styled: each word keeps its style, the replacement included; the spaces stay plain.
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(ThreeStyledWords("abcdefg")), false);
        std::optional<QVStyledText> result;
        QString message;
        static_cast<ASearchReplace&>(*Load(dictionary)).TryAction(result, message);
        ASSERT_TRUE(result) << message.toStdString();
        EXPECT_FALSE(result->wasPlainText());
        ASSERT_EQ(result->String(), S(c.expected));
        int word = 0;
        for (qsizetype i = 0; i < result->Length(); ++i)
        {
            if (result->String()[i] == u' ')
            {
                ++word;
                EXPECT_TRUE(result->AttributesAt(i).IsPlain()) << i;
            }
            else
                EXPECT_EQ(result->AttributesAt(i), Style(word)) << i;
        }
    }
}

TEST(SearchReplaceAction, ReplacementsExpandCapturesEscapesAndCaseConversions)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replace;
        const char* expected;
        const char* type = "IgnoreCaseRegEx";
        const char* which = "All";
    };
    const Case cases[] = {
        {"abc.pdf", ".pdf", "", "abc"},
        {"a/b:c", "[/:]", "-", "a-b-c"},
        {"10:11:12", "(.*):(.*):(.*)", "$1", "10"},
        {"10:11:12", "(.*):(.*):(.*)", "$2", "11"},
        {"10:11:12", "(.*):(.*):(.*)", "$3", "12"},
        {"10:11:12", "(.*):(.*):(.*)", "$0", "10:11:12"},
        {"10:11:12", ":(.*):", "$0", "10:11:12"},
        {"[abc def]", "^\\[(\\S+)\\s+(.*)\\]$", "[$2]($1)", "[def](abc)"},
        {"12/03/2018", "(\\d\\d)/(\\d\\d)/(\\d\\d\\d\\d)", "$3-$2-$1", "2018-03-12"},
        {"1234", "(..)$", ".$1", "12.34"},
        {"abcdef", "(cde)", "x\\U\\1\\E\\u\\1y", "abxCDECdeyf"},
        {"abcdef", "(cde)", "x\\U\\1\\E\\u$1y", "abxCDECdeyf"},
        {"abcdef", "(cde)", "x\\U\\1\\l\\1\\Ey", "abxCDEcDEyf"},
        {"abcdef", "(cde)", "v$1w$2x\\1y\\2z", "abvcdew$2xcdey\\2zf"},
        {"abcdef", "(cde)", "v\\$1w\\\\1y", "abv$1w\\1yf"},
        {"abcdef", "(cde)", "v$1y", "abvcdeyf"},
        {"abcdef", "(cde)", "v\\1y", "abvcdeyf"},
        {"abcdef", "(cde)", "v\\\\1y", "abv\\1yf"},
        // Literal search: "$" is not a reference; case is ignored, the replacement kept as typed.
        {"abcdef", "cd", "$1", "ab$1ef", "CaseSensitiveString"},
        {"AbcABC", "abc", "xY", "xYxY", "IgnoreCaseString"},
        {"AbcABC", "abc", "x", "AbcABC", "CaseSensitiveString"},
        {"AbcABC", "abc", "x", "AbcABC", "CaseSensitiveRegEx"},
        // The last match, at the end, is the only one replaced.
        {"1234 5678", "\\d+", "X", "1234 X", "IgnoreCaseRegEx", "Last"},
        // Nothing to do: an empty search, a pattern that does not compile, no match.
        {"abc", "", "x", "abc"},
        {"abc", "(", "x", "abc"},
        {"abc", "z", "x", "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(c.text, c.search, c.replace).toStdString());
        QString message;
        EXPECT_EQ(OnPlain(Replacing(c.type, c.search, c.replace, c.which), c.text, &message), S(c.expected));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    }
}

TEST(SearchReplaceAction, AStyledTextKeepsItsStylesThroughAPattern)
{
    // Each match takes the style of its first character, captures and case conversions included.
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(ThreeStyledWords("ab12")), false);
    std::optional<QVStyledText> result;
    QString message;
    static_cast<ASearchReplace&>(*Load(Replacing("IgnoreCaseRegEx", "(\\d)(\\d)", "\\U$2x$1"))).TryAction(result, message);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->String(), "ab2X1 ab2X1 ab2X1");
    for (int word = 0; word < 3; ++word)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(result->AttributesAt(word * 6 + i), Style(word));
}

class SearchReplaceActionRun : public VariableActionFixture
{
};

TEST_F(SearchReplaceActionRun, FailuresAndTheirMessages)
{
    const QString missing = TestSupport::TestRoot() + "/missing.txt";
    // The source cannot be read.
    QVariantMap unreadable = Replacing("IgnoreCaseString", "a", "b");
    unreadable.insert("Source", "File");
    unreadable.insert("Path", missing);
    EXPECT_EQ(RunAction(unreadable), S("Search & Replace failed to get source"));
    // The editor's preview says nothing of it.
    std::optional<QVStyledText> result;
    QString message;
    static_cast<ASearchReplace&>(*Load(unreadable)).TryAction(result, message, true);
    EXPECT_FALSE(result);
    EXPECT_TRUE(message.isEmpty());

    // The destination cannot be written: a file under a path that is no folder.
    Put("Search Source", "abc");
    QVariantMap unwritable = Replacing("IgnoreCaseString", "a", "b");
    unwritable.insert("Source", "Variable");
    unwritable.insert("Variable", "Search Source");
    unwritable.insert("Destination", "File");
    unwritable.insert("DestinationPath", "relative/path.txt");
    const std::optional<QString> failure = RunAction(unwritable);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Search and Replace action failed to set result with error ")) << failure->toStdString();

    // A pattern that runs past the time limit fails instead of holding the engine (a short
    // limit keeps the test quick).
    const int32_t limit = NSStringRegularExpressions::MatchTimeLimit();
    NSStringRegularExpressions::SetMatchTimeLimit(5);
    Put("Search Source", QString(40, u'a') + "c");
    QVariantMap slow = Replacing("CaseSensitiveRegEx", "(a+)+b", "x");
    slow.insert("Source", "Variable");
    slow.insert("Variable", "Search Source");
    EXPECT_EQ(RunAction(slow),
              S("Search & Replace failed with error The regular expression took longer than its time limit on this text"));
    NSStringRegularExpressions::SetMatchTimeLimit(limit);
    EXPECT_EQ(Get("Search Source"), QString(40, u'a') + "c");
}

TEST_F(SearchReplaceActionRun, OlderFormsLoadAsSearchAndReplaceOnTheirSource)
{
    const QVariantMap variable{{"MacroActionType", "SearchReplaceVariable"}, {"Variable", "Old Form"},
                               {"Action", "CaseSensitiveString"},          {"Search", "one"},
                               {"Replace", "1"},                           {"ActionColor", "Green"}};
    const QVariantMap saved = Load(variable)->CopyToPropertyList(false);
    const QVariantMap expected{{"MacroActionType", "SearchReplace"}, {"Source", "Variable"}, {"Variable", "Old Form"},
                               {"Action", "CaseSensitiveString"},    {"Search", "one"},     {"Replace", "1"},
                               {"Which", "All"},                     {"ActionColor", "Green"}};
    EXPECT_TRUE(PlistEqual(saved, expected)) << DescribeDifference(expected, saved).toStdString();
    Put("Old Form", "one two one");
    EXPECT_EQ(RunAction(variable), std::nullopt);
    EXPECT_EQ(Get("Old Form"), "1 two 1");

    // The clipboard form on a named clipboard, with the default search type.
    const QVariantMap clipboard{{"MacroActionType", "SearchReplaceClipboard"},
                                {"TargetUseNamedClipboard", true},
                                {"TargetNamedClipboardUID", "6C2B7C1E-0000-4000-8000-00000000C11B"},
                                {"TargetNamedClipboardRedundantDisplayName", "Snippets"},
                                {"Search", "x"},
                                {"Replace", "y"}};
    const QVariantMap fromClipboard = Load(clipboard)->CopyToPropertyList(false);
    EXPECT_EQ(fromClipboard.value("MacroActionType"), "SearchReplace");
    EXPECT_EQ(fromClipboard.value("Source"), "NamedClipboard");
    EXPECT_EQ(fromClipboard.value("NamedClipboardName"), "6C2B7C1E-0000-4000-8000-00000000C11B");
    EXPECT_EQ(fromClipboard.value("Action"), "IgnoreCaseString");
    EXPECT_FALSE(fromClipboard.contains("Destination"));
}

TEST(SearchReplaceAction, CaptureOnlyReplacementsGiveWhatTheTokenScannerGives)
{
    // Replacements without "%" or "\" are filled in without the scanner; text and credit must be
    // the scanner's own, for every shape of reference.
    const QString text = QStringLiteral("Order 12-345 (ann)");
    const QString pattern = QStringLiteral("(?<first>\\d+)-(\\d+)(x)?");
    const std::optional<QVRegexMatch> match =
        qvr::firstMatchOfRegex(text, pattern, kQVRegexNoOptions, kQVMatchingNoOptions, QVRange{0, text.size()});
    ASSERT_TRUE(match);
    const QVRegularExpressionPtr expression =
        NSStringRegularExpressions::RegularExpressionWithPattern(pattern, kQVRegexNoOptions);
    const QVariantMap context = TokenText::ContextForRegexResult(text, *match, expression->groupNames());
    for (const char* replace :
         {"[$1]", "$0$0", "$2$1", "$12", "$30", "$3", "$4", "$", "$$", "$$1", "a$", "${1}", "${2}x", "${3}", "${9}",
          "${first}", "${First}", "${nope}", "${}", "${1", "${a-b}", "${é}", "$x$", "$$$"})
    {
        SCOPED_TRACE(replace);
        float scannerCredit = 0;
        const QString expected =
            TokenText::GetResult(S(replace), {.timeSaved = &scannerCredit, .context = &context});
        float credit = 0;
        const QVResult<QString> replaced = ASearchReplace::SearchAndReplaceProcessed(
            text, pattern, S(replace), kSearchReplaceFirst, kQVRegexNoOptions, &credit);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(*replaced, text.left(match->range().location) + expected + text.mid(match->range().end()));
        EXPECT_EQ(credit, scannerCredit);
    }
}

TEST(SearchReplaceAction, StyledTextPastTheBoundFailsAndStaysAsItWas)
{
    // "abcabc" (6) with a bound of 8, as for plain text.
    QVTextAttributes bold;
    bold.bold = true;
    const QVStyledText original = QVStyledText::FromRuns("abcabc", {QVTextRun{0, 3, bold}});
    struct Case
    {
        bool regex;
        const char* search;
        const char* replace;
        SearchReplaceWhichType which;
        bool fits;
    };
    const Case cases[] = {
        {false, "b", "xx", kSearchReplaceAll, true},   {false, "b", "xxx", kSearchReplaceAll, false},
        {false, "b", "xxx", kSearchReplaceLast, true}, {false, "b", "xxxxx", kSearchReplaceFirst, false},
        {true, "(b)", "$1$1", kSearchReplaceAll, true}, {true, "(b)", "$1$1$1", kSearchReplaceAll, false},
        {true, "b", "xxxxx", kSearchReplaceLast, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.search, c.replace).toStdString());
        QVStyledText text = original;
        const QVResult<void> done =
            c.regex ? ASearchReplace::SearchAndReplaceProcessedSlow(text, S(c.search), S(c.replace), c.which,
                                                                    kQVRegexNoOptions, nullptr, 8)
                    : ASearchReplace::SearchAndReplaceProcessedString(text, S(c.search), S(c.replace), c.which,
                                                                      kQVRegexNoOptions, 8);
        EXPECT_EQ(done.ok(), c.fits);
        if (c.fits)
            EXPECT_LE(text.Length(), 8);
        else
            EXPECT_TRUE(text == original && text.AttributesAt(0).bold);
    }
}
