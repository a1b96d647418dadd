#include <gtest/gtest.h>

#include <limits>

#include "LogTestSupport.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearchPattern.h"
#include "Utility/Text/StringSearchTexts.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Utility/Tokens/FunctionEntry.h"
#include "TestSupport.h"

namespace
{

using Kind = StringSearchee::Kind;

struct ParseCase
{
    const char* query;
    // Each element as "kind text", with "-" in front when negated; "" for no elements.
    std::vector<const char*> elements;
    double limit = 0;
    int64_t size = 0;
};

std::string Describe(const StringSearchee::Element& element)
{
    return (element.negated ? "-" : "") + std::to_string(int(element.kind)) + " " +
           element.text.toStdString();
}

TEST(StringSearcher, ParsingTable)
{
    const ParseCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"\"\"", {}},
        {"\"\" \"\"  ", {}},
        {"report page", {"0 report", "0 page"}},
        {"foo.bar(x)", {"0 foo\\x2Ebar\\x28x\\x29"}},
        {"\"two words\"", {"0 two\\s+words"}},
        {"\"a  b\"", {"0 a\\s+\\s+b"}},
        {"\" padded \"", {"0 padded"}},
        {"unpaired\"quote", {"0 unpaired\\x22quote"}},
        {"-foo", {"-0 foo"}},
        {"-", {"-0 "}},
        {"a-b:c", {"0 a-b:c"}},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 tab\tbed",
         {"0 caf\\xE9", "0 \\x{20AC}", "0 \\x{01F600}", "0 tab\\x09bed"}},
        {"gr:Work", {"7 Work"}},
        {"GROUP:x", {"7 x"}},
        {"g:", {"7 "}},
        {"groups:x", {"0 groups:x"}},
        {"w:x", {"1 x"}},
        {"n:x", {"6 x"}},
        {"no:x", {"8 x"}},
        {"t:V", {"4 V"}},
        {"act:12", {"3 12"}},
        {"ac:12", {"0 ac:12"}},
        {"app:Mail", {"9 Mail"}},
        {"dep:", {"10 "}},
        {"de:", {"0 de:"}},
        {"di:", {"12 0"}},
        {"gl:", {"11 "}},
        {"gl:x", {"0 gl:x"}},
        {"u:", {"11 "}},
        {"e:", {"12 1"}},
        {"e:Yes", {"12 1"}},
        {"e:0", {"12 0"}},
        {"e:x", {"0 e:x"}},
        {"d:", {"12 0"}},
        {"disabled:no", {"12 1"}},
        {"-d:", {"-12 0"}},
        {"all:", {"17 "}},
        {":", {"17 "}},
        {"a:", {"17 "}},
        {"all:x", {"0 all:x"}},
        {":x", {"0 :x"}},
        {"work:x", {"0 work:x"}},
        {"used:5x", {"0 used:5x"}},
        {"used:3W", {"0 used:3W"}},
        {"h:\xE2\x8C\x98V", {"5 \\x{2303}?\\x{2325}?\\x{21E7}?\\x{2318}V"}},
        // Typed glyphs are put in menu order before they are generalised.
        {"h:\xE2\x8C\x98\xE2\x8C\x83V", {"5 \\x{2303}\\x{2325}?\\x{21E7}?\\x{2318}V"}},
        {"t:\xE2\x8C\xA5x", {"4 \\x{2303}?\\x{2325}\\x{21E7}?\\x{2318}?x"}},
        {"h:\xE2\x82\xACx", {"5 \\x{20AC}x"}},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.query);
        std::vector<std::string> got;
        const StringSearcher searcher{S(c.query)};
        for (const auto& element : searcher.Elements())
            got.push_back(Describe(element));
        const std::vector<std::string> expected(c.elements.begin(), c.elements.end());
        EXPECT_EQ(got, expected);
    }
}

TEST(StringSearcher, DurationsSizesAndSummaries)
{
    const struct
    {
        const char* query;
        Kind kind;
        double limit;
        int64_t size;
    } cases[] = {
        {"created:3d", Kind::kCreated, 259200, 0},
        {"cre:45", Kind::kCreated, 45, 0},
        {"mod:2h", Kind::kModified, 7200, 0},
        {"used:10m", Kind::kUsed, 600, 0},
        {"use:2w", Kind::kUsed, 1209600, 0},
        {"used:7s", Kind::kUsed, 7, 0},
        {"size:10", Kind::kSize, 0, 10},
        {"size:99999999999999999999999", Kind::kSize, 0, INT64_MAX},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        const StringSearcher searcher{S(c.query)};
        ASSERT_EQ(searcher.Elements().size(), 1u);
        EXPECT_EQ(searcher.Elements()[0].kind, c.kind);
        EXPECT_TRUE(searcher.Elements()[0].text.isEmpty());
        EXPECT_EQ(searcher.Elements()[0].age, c.limit);
        EXPECT_EQ(searcher.Elements()[0].size, c.size);
    }

    const struct
    {
        const char* query;
        bool useless, special, all;
    } summaries[] = {
        {"", true, false, true},       {"  \"\" ", true, false, true}, {"all:", false, true, true},
        {": all:", false, true, true}, {"-all:", false, true, false},  {"all: x", false, true, false},
        {"x y", false, false, false},  {"-x", false, false, false},    {"g:", false, true, false},
    };
    for (const auto& c : summaries)
    {
        SCOPED_TRACE(c.query);
        const StringSearcher searcher{S(c.query)};
        EXPECT_EQ(searcher.Useless(), c.useless);
        EXPECT_EQ(searcher.HasSpecial(), c.special);
        EXPECT_EQ(searcher.MatchesAll(), c.all);
    }
}

// One record holding every kind of element a macro adds.
StringSearchee Record()
{
    StringSearchee record;
    record.AddName(QStringLiteral("Send Weekly Report"));
    record.AddUID(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    record.AddSize(500);
    record.AddCreated(1000, 100000);
    record.AddModified(2000, 10);
    record.AddTrigger(S("The hot key \xE2\x8C\x83\xE2\x8C\x98V is pressed"));
    record.AddHotKey(S("\xE2\x8C\x83\xE2\x8C\x98V"));
    record.Add(QStringLiteral("alpha\nbeta"));
    record.Add(QStringLiteral("gamma  \t delta"));
    record.Add(QStringLiteral("costs used:5x"));
    record.AddAction(QStringLiteral("42"));
    record.AddNote(QStringLiteral("Uses (parens) and a.dot"));
    record.AddGroup(QStringLiteral("Work Stuff"));
    record.AddApp(QStringLiteral("Mail"));
    record.AddEnabled(false);
    return record;
}

// Every action adds its number unwritten; the record must be the one its decimal text makes.
TEST(StringSearchee, ActionNumbersAsTheirDecimalText)
{
    for (const int64_t number : {int64_t(0), int64_t(7), int64_t(42), int64_t(-13), int64_t(1) << 40,
                                 std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
    {
        SCOPED_TRACE(number);
        StringSearchee asNumber, asText;
        asNumber.Add(QStringLiteral("before"));
        asText.Add(QStringLiteral("before"));
        asNumber.AddAction(number);
        asText.AddAction(QString::number(number));
        asNumber.AddNote(QStringLiteral("after"));
        asText.AddNote(QStringLiteral("after"));
        EXPECT_EQ(asNumber.Elements(), asText.Elements());
        double nextChange = StringSearcher::kNextChangeNever;
        const StringSearcher searcher(QStringLiteral("act:%1").arg(number));
        EXPECT_TRUE(asNumber.PrivateMatches(searcher.Elements(), nextChange));
    }
}

TEST(StringSearcher, MatchingTable)
{
    const StringSearchee record = Record();
    const struct
    {
        const char* query;
        bool matches;
    } cases[] = {
        {"weekly report", true},
        {"REPORT weekly", true},
        {"weekly missing", false},
        {"\"alpha beta\"", true},
        {"\"gamma delta\"", true},
        {"\"alpha delta\"", false},
        {"a.dot", true},
        {"(parens)", true},
        {"s.nd", false},
        {"(par*", false},
        {"-weekly", false},
        {"-missing", true},
        {"send -weekly", false},
        {"-", true},
        {"gr:work", true},
        {"gr:WORK", true},
        {"g:", true},
        {"g:home", false},
        {"work", false},
        {"n:send", true},
        {"n:alpha", false},
        {"no:parens", true},
        {"t:pressed", true},
        {"app:mai", true},
        {"mail", false},
        {"e:", false},
        {"d:", true},
        {"e:0", true},
        {"disabled:no", false},
        {"-d:", false},
        {"size:499", true},
        {"size:500", false},
        {"act:42", true},
        {"act:4", false},
        {"act:", false},
        {"42", false},
        {"2fa1", true},
        {"2FA1-11d2", true},
        {"2fa", false},
        {"w:2fa1-11d2", false},
        {"w:1b4e28ba-2fa1-11d2-883f-0016d3cca427", true},
        {"w:week", false},
        {"w:weekly", true},
        {"w:a.dot", true},
        {"h:\xE2\x8C\x98V", true},
        {"h:\xE2\x8C\x83V", true},
        {"h:\xE2\x8C\x98\xE2\x8C\x83v", true},
        {"h:\xE2\x87\xA7\xE2\x8C\x98V", false},
        {"h:\xE2\x8C\x98X", false},
        {"t:\xE2\x8C\x98V", true},
        {"used:5x", true},
        {"used:1w", false},
        {"cre:2d", true},
        {"cre:1d", false},
        {"mod:11", true},
        {"mod:10", false},
        {"dep:", false},
        {"gl:", false},
        {"all:", true},
        {"all:x", false},
        {":", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(StringSearcher(S(c.query)).Matches(record), c.matches);
    }

    StringSearchee flags;
    flags.AddGlobal();
    flags.AddDeprecated();
    flags.AddEnabled(true);
    EXPECT_TRUE(StringSearcher(QStringLiteral("gl: dep: u: e:")).Matches(flags));
    EXPECT_FALSE(StringSearcher(QStringLiteral("created:100w")).Matches(flags)) << "no creation date";
    EXPECT_FALSE(StringSearcher(QStringLiteral("size:0")).Matches(flags)) << "no size";
    EXPECT_FALSE(StringSearcher(QStringLiteral("e:")).Matches(StringSearchee())) << "no enabled element";
}

TEST(StringSearcher, DateTermsLowerTheNextChange)
{
    const StringSearcher searcher(QStringLiteral("created:3d"));
    EXPECT_EQ(searcher.NextChange(), StringSearcher::kNextChangeNever);
    int matched = 0;
    for (double age : {300000.0, 100.0, 200000.0, 259200.0})
    {
        StringSearchee record;
        record.AddCreated(0, age);
        matched += searcher.Matches(record);
    }
    EXPECT_EQ(matched, 2);
    EXPECT_EQ(searcher.NextChange(), 259200.0 - 200000.0);

    // Evaluation stops at the first term that fails, so a later date term changes nothing.
    const StringSearcher stops(QStringLiteral("nothing mod:1h"));
    StringSearchee recent;
    recent.Add(QStringLiteral("something"));
    recent.AddModified(0, 60);
    EXPECT_FALSE(stops.Matches(recent));
    EXPECT_EQ(stops.NextChange(), StringSearcher::kNextChangeNever);
    EXPECT_TRUE(StringSearcher(QStringLiteral("some mod:1h")).Matches(recent));

    // Only the first date element of the kind that matches counts.
    const StringSearcher first(QStringLiteral("used:100"));
    StringSearchee twice;
    twice.AddUsed(0, 90);
    twice.AddUsed(0, 10);
    EXPECT_TRUE(first.Matches(twice));
    EXPECT_EQ(first.NextChange(), 10.0);
}

TEST(StringSearchee, FillersAndProgrammingErrors)
{
    StringSearchee record;
    for (const QString& empty : {QString(), QString(QStringLiteral(""))})
    {
        record.Add(empty);
        record.AddUID(empty);
        record.AddApp(empty);
        record.AddAction(empty);
        record.AddName(empty);
        record.AddGroup(empty);
        record.AddNote(empty);
        record.AddTrigger(empty);
        record.AddHotKey(empty);
    }
    EXPECT_TRUE(record.Elements().empty());

    record.AddCreated(10, 1);
    record.AddSize(-3);
    record.AddGlobal();
    EXPECT_EQ(record.Elements()[0].kind, Kind::kCreated);
    EXPECT_EQ(record.Elements()[0].time, 10);
    EXPECT_EQ(record.Elements()[0].age, 1);
    EXPECT_EQ(record.Elements()[1].size, -3);
    EXPECT_EQ(record.Elements()[2].kind, Kind::kGlobal);

    ScopedLogPreferences logging({});
    const auto assertions = []
    { return ScopedLogPreferences::Lines().filter(QStringLiteral("Assertion Failed: ")); };
    record.AddEnabled(true);
    EXPECT_TRUE(assertions().isEmpty());
    record.AddEnabled(false);
    ASSERT_EQ(assertions().size(), 1);
    EXPECT_TRUE(assertions()[0].startsWith(QStringLiteral("Assertion Failed: !HasEnabledElement()")));
    // Both elements stay, and either satisfies an enabled term.
    EXPECT_TRUE(StringSearcher(QStringLiteral("e:")).Matches(record));
    EXPECT_TRUE(StringSearcher(QStringLiteral("d:")).Matches(record));

    // A query element of a record-only kind matches nothing and is reported.
    double nextChange = StringSearcher::kNextChangeNever;
    StringSearchee withUID;
    withUID.AddUID(QStringLiteral("ABCD-1234"));
    EXPECT_FALSE(
        withUID.PrivateMatches(StringSearchee::Element(Kind::kUID, QStringLiteral("ABCD")), nextChange));
    EXPECT_EQ(assertions().size(), 2);
    // Query elements built by hand, without the parser's compiled form, match all the same.
    EXPECT_TRUE(
        withUID.PrivateMatches(StringSearchee::Element(Kind::kText, QStringLiteral("cd-12")), nextChange));
    StringSearchee named;
    named.AddName(S("Stra\xC3\x9F"
                    "e"));
    EXPECT_TRUE(named.PrivateMatches(StringSearchee::Element(Kind::kName, QStringLiteral("A\\x{00DF}E")),
                                     nextChange));
    EXPECT_EQ(nextChange, StringSearcher::kNextChangeNever);
}

// The quick paths for ASCII text must give exactly the regular expression's answers, also where
// case folding crosses into or out of ASCII.
TEST(StringSearcher, AgreesWithTheRegularExpression)
{
    const auto sharedTexts = std::make_shared<StringSearchTexts>();
    const char* terms[] = {"k",
                           "kelvin",
                           "s",
                           "strasse",
                           "stra\xC3\x9F"
                           "e",
                           "\"two words\"",
                           "ss",
                           "a.b",
                           "\xC3\xBC"
                           "ber",
                           "UBER",
                           "w:is",
                           "h:\xE2\x8C\x98K",
                           "x",
                           "ff",
                           "-",
                           "alpha",
                           "\"pha bra\"",
                           "w:lp",
                           "7l",
                           "w:alpha",
                           "\"alpha bravo\"",
                           "\xE2\x80\x9C"
                           "alpha"};
    const char* texts[] = {"Kelvin",
                           "\xE2\x84\xAA"
                           "elvin",
                           "STRASSE",
                           "stra\xC3\x9F"
                           "e",
                           "\xC5\xBF", "two\n\twords", "TWO WORDS", "axb", "a.b",
                           "\xC3\x9C"
                           "BER",
                           "uber", "this is", "\xE2\x8C\x83\xE2\x8C\x98k", "\xEF\xAC\x80", "", "plain text",
                           // Matches across and at the ends of the eight-character blocks.
                           ".......alpha", "......AlPhA bravo", "0123456lp", "xxxxxxxxxxxxxxxalph", "lp 7L",
                           "alpha\xC3\xA9",
                           // Punctuation and symbols from 0x80: curly quotes, an ellipsis, a dash,
                           // the multiplication sign, a connector, a circled letter, a no-break
                           // space and a combining accent.
                           "If text contains \xE2\x80\x9C"
                           "alpha\xE2\x80\x9D",
                           "alpha\xE2\x80\xA6"
                           "bravo\xE2\x80\x94x\xC3\x97"
                           "7l",
                           "alpha\xE2\x80\xBF"
                           "bravo",
                           "\xE2\x93\x80 \xE2\x92\xB6",
                           "alpha\xC2\xA0"
                           "bravo",
                           "k\xCC\x81 alpha\xCC\x81",
                           // Characters that keep a text out of the joined texts: the vertical tab
                           // and the separator, among ASCII and after an inert character.
                           "alpha\x0B"
                           "bravo",
                           "alpha\x01"
                           "bravo",
                           "alpha\xE2\x80\xA6 bravo\x0B"};
    for (const char* term : terms)
    {
        const StringSearcher searcher{S(term)};
        ASSERT_EQ(searcher.Elements().size(), 1u);
        const StringSearchee::Element& element = searcher.Elements()[0];
        bool anyExpected = false;
        for (const char* text : texts)
        {
            SCOPED_TRACE(std::string(term) + " in " + text);
            StringSearchee record;
            record.Add(S(text));
            record.AddHotKey(S(text));
            const QString pattern =
                element.kind == Kind::kWord ? QStringLiteral("\\b%1\\b").arg(element.text) : element.text;
            const bool expected = !element.text.isEmpty() &&
                                  qvr::rangeOfRegex(S(text), pattern, kQVRegexCaseInsensitive).found();
            EXPECT_EQ(searcher.Matches(record), expected != element.negated);
            anyExpected = anyExpected || expected;
            // Each text's answer from texts kept once for many records.
            StringSearchee one(sharedTexts);
            one.Add(S(text));
            one.AddHotKey(S(text));
            one.Squeeze();
            EXPECT_EQ(searcher.Matches(one), expected != element.negated) << "kept once";
        }
        // All the texts in one record: found when found in any one of them. The same with the
        // texts kept once for many records, as macros keep them between searches (squeezed, and
        // again after adding to a squeezed record).
        StringSearchee all;
        StringSearchee shared(sharedTexts);
        for (const char* text : texts)
        {
            for (StringSearchee* record : {&all, &shared})
            {
                record->Add(S(text));
                record->AddHotKey(S(text));
            }
        }
        EXPECT_EQ(searcher.Matches(all), anyExpected != element.negated) << term;
        shared.Squeeze();
        EXPECT_EQ(searcher.Matches(shared), anyExpected != element.negated) << term;
        EXPECT_EQ(shared.Elements(), all.Elements());
        shared.AddName(QStringLiteral("plain"));
        all.AddName(QStringLiteral("plain"));
        EXPECT_EQ(searcher.Matches(shared), searcher.Matches(all)) << term;
        EXPECT_EQ(shared.Elements(), all.Elements());
    }
}

TEST(StringSearcher, FunctionEntriesMatchCategoryDescriptionAndTemplate)
{
    const FunctionEntry entry(QStringLiteral("Math"), QStringLiteral("ROUND(x, places)"),
                              QStringLiteral("rounds to places"));
    for (const char* query : {"math", "round(", "\"rounds to\"", "x,"})
    {
        StringSearcher searcher{S(query)};
        EXPECT_TRUE(entry.matches(searcher)) << query;
    }
    StringSearcher excluded(QStringLiteral("round -math"));
    EXPECT_FALSE(entry.matches(excluded));
}

} // namespace

// Kept texts serve the records of several rounds of filling: a string changed after it was
// interned is a new text, texts of the round before keep their numbers, and the answers kept for
// a term cover the texts added later.
TEST(StringSearchTexts, StringsAcrossRounds)
{
    StringSearchTexts texts;
    QString text = S("alpha one");
    const uint32_t alpha = texts.Intern(text);
    EXPECT_EQ(texts.Intern(text), alpha);
    EXPECT_EQ(texts.Intern(S("alpha one")), alpha);
    text[0] = u'A';
    const uint32_t changed = texts.Intern(text);
    EXPECT_NE(changed, alpha);
    EXPECT_EQ(texts.Text(changed), S("Alpha one"));
    EXPECT_EQ(texts.Text(alpha), S("alpha one"));
    EXPECT_EQ(texts.UsedInRound(), 2u);

    const StringSearcher searcher{S("two")};
    const StringSearchPattern& pattern = *searcher.Elements()[0].pattern;
    EXPECT_EQ(texts.Found(pattern, false), (std::vector<uint8_t>{0, 0}));

    texts.NewRound();
    EXPECT_EQ(texts.UsedInLastRound(), 2u);
    EXPECT_EQ(texts.Intern(S("alpha one")), alpha);
    const uint32_t two = texts.Intern(S("alpha two"));
    EXPECT_EQ(texts.UsedInRound(), 2u);
    EXPECT_EQ(texts.Count(), 3u);
    EXPECT_EQ(texts.Found(pattern, false), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(two, 2u);
}

// Enough texts for the table to grow several times: equal texts (fresh copies, not the very
// strings) keep their numbers across the growth and distinct ones never share one, and a term's
// answers still point at the right texts.
TEST(StringSearchTexts, NumbersSurviveGrowth)
{
    StringSearchTexts texts;
    constexpr uint32_t kCount = 20000;
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(texts.Intern(QStringLiteral("text %1").arg(i)), i);
    ASSERT_EQ(texts.Intern(QStringLiteral("t\u00E9xt \u2014")), kCount);
    for (uint32_t i = 0; i < kCount; i += 7)
        ASSERT_EQ(texts.Intern(QStringLiteral("text %1").arg(i)), i);
    EXPECT_EQ(texts.Intern(QStringLiteral("t\u00E9xt \u2014")), kCount);
    EXPECT_EQ(texts.Count(), size_t(kCount) + 1);
    EXPECT_EQ(texts.Text(12345), S("text 12345"));

    const StringSearcher searcher{S("\"text 1234\"")};
    const std::vector<uint8_t>& found = texts.Found(*searcher.Elements()[0].pattern, true);
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < found.size(); ++i)
        if (found[i])
            numbers.push_back(i);
    EXPECT_EQ(numbers, std::vector<uint32_t>{1234});
}

// A record filled again expects its texts back in the order of the record it replaces; texts that
// differ, are added, or are left out give the same record as a filling from scratch.
TEST(StringSearchee, FilledAgainInTheOrderOfTheLastFilling)
{
    const auto shared = std::make_shared<StringSearchTexts>();
    const auto fill = [&](const StringSearchee* previous, const QStringList& texts)
    {
        StringSearchee record(shared);
        if (previous)
            record.FollowOrderOf(*previous);
        for (const QString& text : texts)
        {
            record.Add(text);
            record.AddName(text + S(" name"));
        }
        record.Squeeze();
        return record;
    };
    const StringSearchee first = fill(nullptr, {S("alpha"), S("bravo"), S("charlie")});
    const QStringList cases[] = {{S("alpha"), S("bravo"), S("charlie")},
                                 {S("alpha"), S("delta"), S("charlie")},
                                 {S("echo"), S("alpha"), S("bravo"), S("charlie")},
                                 {S("alpha")},
                                 {S("charlie"), S("bravo"), S("alpha"), S("foxtrot")}};
    for (const QStringList& texts : cases)
    {
        SCOPED_TRACE(texts.join(u',').toStdString());
        const StringSearchee again = fill(&first, texts);
        EXPECT_EQ(again.Elements(), fill(nullptr, texts).Elements());
        EXPECT_EQ(again.PlainTexts(), texts);
        const StringSearcher searcher{texts.last()};
        EXPECT_TRUE(searcher.Matches(again));
    }
}
