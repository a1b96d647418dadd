// The text filters: one table of filter, input and output; styles through case changes, pattern
// replacements and line reordering; the plain-text mark; the counts against the pattern they
// stand for; the names, menu order and display names; the filters that read variables and named
// clipboards.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include <QDir>

#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XAlias.h"
#include "TestSupport.h"

namespace
{

QString Words(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("xxxx");
    return words.join(u' ');
}

QVTextAttributes Bold()
{
    QVTextAttributes bold;
    bold.bold = true;
    return bold;
}

QVTextAttributes Italic()
{
    QVTextAttributes italic;
    italic.italic = true;
    return italic;
}

struct Case
{
    FilterText::Action action;
    QString input;
    QString output;
};

TEST(FilterText, EveryFilterOnItsEdgeCases)
{
    using F = FilterText::Action;
    const QString wrapped = Words(15) + u'\n' + Words(8) + u'\n';
    const Case cases[] = {
        {F::MacLineEndings, S("x\nx"), S("x\rx")},
        {F::UnixLineEndings, S("x\r\nx"), S("x\nx")},
        {F::WindowsLineEndings, S("x\nx"), S("x\r\nx")},
        {F::UnixLineEndings, S("a\r\nb\rc\n\n"), S("a\nb\nc\n\n")},
        {F::WindowsLineEndings, S("a\r\nb\r"), S("a\r\nb\r\n")},
        {F::TrimWhitespace, S("  xxx  "), S("xxx")},
        {F::TrimWhitespace, S("\n\t x y \r\n"), S("x y")},
        {F::Wrap, Words(23) + u'\n', wrapped},
        {F::Unwrap, wrapped, Words(23) + u'\n'},
        {F::Wrap, S("short line\r\rnext"), S("short line\r\rnext\r")},
        {F::Wrap, QString(100, u'x'), QString(78, u'x') + u'\r' + QString(22, u'x') + u'\r'},
        {F::Unwrap, S("one  \ntwo\n\nthree \t\r\nfour"), S("one two\n\nthree four")},
        {F::Lowercase, S("XXx"), S("xxx")},
        {F::LowercaseFirst, S("XXx"), S("xXx")},
        {F::Uppercase, S("xXx"), S("XXX")},
        {F::UppercaseFirst, S("xXx"), S("XXx")},
        {F::Capitalize, S("xxx"), S("Xxx")},
        {F::Capitalize, S("hELLO wORLD, don't stop"), S("Hello World, Don't Stop")},
        {F::Uppercase, S("straße"), S("STRASSE")},
        {F::Sentence, S("hello there. how are you? I am 6.5 today."),
         S("Hello there. How are you? I am 6.5 today.")},
        {F::Sentence, S("wow! éclair... (and) 3 more"), S("Wow! Éclair... (And) 3 more")},
        {F::TitleCase, S("this is a title"), S("This Is a Title")},
        {F::TitleCase, S("Small word at end is nothing to be afraid of"),
         S("Small Word at End Is Nothing to Be Afraid Of")},
        {F::TitleCase, S("IF IT’S ALL CAPS, FIX IT"), S("If It’s All Caps, Fix It")},
        {F::TitleCase, S("this v. that"), S("This v. That")},
        {F::TitleCase, S("BlackBerry vs. iPhone"), S("BlackBerry vs. iPhone")},
        {F::TitleCase, S("___if emphasized, keep that way___"), S("___If Emphasized, Keep That Way___")},
        {F::TitleCase, S("Never touch paths like /var/run before/after /boot"),
         S("Never Touch Paths Like /var/run Before/After /boot")},
        {F::TitleCase, S("There are 100's of buyer's guides"), S("There Are 100's of Buyer's Guides")},
        {F::TitleCase, S("  this is a title  "), S("This Is a Title")},
        {F::TitleCase, S("a tale: of the city"), S("A Tale: Of the City")},
        {F::TitleCase, S("the word \"in\" inside"), S("The Word \"In\" Inside")},
        {F::SmartQuotes, S("say \"hi\" and \"bye\""), S("say “hi” and “bye”")},
        {F::DumbQuotes, S("say “hi” and “bye”"), S("say \"hi\" and \"bye\"")},
        {F::FrenchQuotes, S("\"a\" “b” «  c »"), S("«\u00A0a\u00A0» «\u00A0b\u00A0» «\u00A0c\u00A0»")},
        {F::SmartQuotes, S("it's 'single'"), S("it's 'single'")},
        {F::EncodeHTMLEntities, S("x&x"), S("x&amp;x")},
        {F::DecodeHTMLEntities, S("x&amp;x"), S("x&x")},
        {F::EncodeNonASCIIHTMLEntities, S("x&é"), S("x&&eacute;")},
        {F::EncodeWithNumericEntities, S("x&é"), S("x&#38;&#233;")},
        {F::MakeHTMLList, S("a\nb\n\n"), S("<ul>\n\t<li>a</li>\n\t<li>b</li>\n</ul>\n")},
        {F::MakeHTMLList, S("a\r\n\r\nb"), S("<ul>\r\n\t<li>a</li>\r\n\r\n\t<li>b</li>\r\n</ul>\r\n")},
        {F::PercentEncodeForURL, S("x&x"), S("x%26x")},
        {F::PercentEncodeForURL, S("a b-é"), S("a%20b%2D%C3%A9")},
        {F::PercentDecodeURL, S("x%26x"), S("x&x")},
        {F::PercentDecodeURL, S("a%20b%2D%C3%A9"), S("a b-é")},
        {F::PercentDecodeURL, S("x%2"), S("")},
        {F::PercentDecodeURL, S("x%zzx"), S("")},
        {F::PercentDecodeURL, S("%FF"), S("")},
        {F::EncodeForRegularExpression, S("x?.*x"), S("x\\x3F\\x2E\\x2Ax")},
        {F::EncodeForRegularExpression, S("é\n"), S("é\\x0A")},
        {F::EncodeBase64, S("x&x"), S("eCZ4\n")},
        {F::DecodeBase64, S("eCZ4\n"), S("x&x")},
        {F::DecodeBase64, S("/w=="), S("ÿ")},
        {F::CalculateMD5, S(""), S("D41D8CD98F00B204E9800998ECF8427E")},
        {F::CalculateMD5, S("abc"), S("900150983CD24FB0D6963F7D28E17F72")},
        {F::QuoteForAppleScript, S("say \"hi\""), S("\"say \\\"hi\\\"\"")},
        {F::QuoteForJavaScript, S("say \"hi\""), S("\"say \\x22hi\\x22\"")},
        {F::QuoteForShellScript, S("say \"hi\""), S("'say \"hi\"'")},
        {F::QuoteForShellScript, S("it's"), S("'it'\"'\"'s'")},
        {F::QuoteForSwift, S("say \"hi\""), S("\"say \\u{22}hi\\u{22}\"")},
        {F::QuoteForJSON, S("say \"hi\""), S("\"say \\u0022hi\\u0022\"")},
        {F::QuoteForProcessTokens, S("50% \\n"), S("50%% \\\\n")},
        {F::LastPathComponent, S("/Users/me/file.html"), S("file.html")},
        {F::LastPathComponent, S("/tmp/"), S("tmp")},
        {F::LastPathComponent, S("/"), S("/")},
        {F::DeleteLastPathComponent, S("/Users/me/file.html"), S("/Users/me")},
        {F::DeleteLastPathComponent, S("/tmp"), S("/")},
        {F::DeleteLastPathComponent, S("file.html"), S("")},
        {F::PathExtension, S("/Users/me/file.html"), S("html")},
        {F::PathExtension, S("/Users/me/.profile"), S("")},
        {F::PathExtension, S("/Users/me.d/file"), S("")},
        {F::DeletePathExtension, S("/Users/me/file.html"), S("/Users/me/file")},
        {F::DeletePathExtension, S("scratch.bundle/"), S("scratch")},
        {F::BaseName, S("/Users/me/file.html"), S("file")},
        {F::DisplayName, S("/Users/me/file.html"), S("file")},
        {F::StandardizePath, S("/a//b/./c/"), S("/a/b/c")},
        {F::StandardizePath, S("/a/b/../c"), S("/a/c")},
        {F::StandardizePath, S("a//./b/"), S("a/b")},
        {F::ResolveSymlinks, S("/no/such//folder/./x"), S("/no/such/folder/x")},
        {F::URLScheme, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("http")},
        {F::URLHost, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("host.com")},
        {F::URLPort, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("23")},
        {F::URLUser, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("user")},
        {F::URLPassword, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("pw")},
        {F::URLPath, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("/p/a b")},
        {F::URLQuery, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("q=1")},
        {F::URLFragment, S("http://user:pw@host.com:23/p/a%20b?q=1#frag"), S("frag")},
        {F::URLPort, S("http://host.com/"), S("")},
        {F::URLUser, S("http://host.com/"), S("")},
        {F::URLHost, S("http://exa mple.com/"), S("")},
        {F::URLScheme, S(""), S("")},
        {F::Sort, S("a\nx\nb\ny"), S("a\nb\nx\ny\n")},
        {F::Sort, S("b\r\nA\r\na\r\n"), S("A\r\na\r\nb\r\n")},
        {F::Sort, S(""), S("")},
        {F::Reverse, S("a\nx\nb\ny"), S("y\nb\nx\na\n")},
        {F::Reverse, S("a\u2028b\nc"), S("c\na\u2028b\n")},
        {F::ZapControlCharacters, S("x\fx"), S("xx")},
        {F::ZapControlCharacters, S("\x01x\t\r\n\x1f\x0b"), S("x\t\r\n")},
        {F::BulletControlCharacters, S("x\fx"), S("x•x")},
        {F::Calculate, S("1+2"), S("3")},
        {F::Calculate, S("1+"), S("")},
        {F::CharacterCount, S("xxx"), S("3")},
        {F::CharacterCount, S("😀"), S("2")},
        {F::WordCount, S("xx xx xx"), S("3")},
        {F::WordCount, S("don’t stop... e.g. 3.5 — ok"), S("5")},
        {F::LineCount, S("xx\nxx\nx"), S("3")},
        {F::LineCount, S("a\r\nb\r\n"), S("2")},
        {F::LineCount, S("a\r\rb"), S("3")},
        {F::CharacterCount, S(""), S("0")},
        {F::WordCount, S(""), S("0")},
        {F::LineCount, S(""), S("1")},
        {F::JSONCompact, S("not { json"), S("not { json")},
        {F::JSONPretty, S("not { json"), S("not { json")},
        {F::JSONCompact, S("{ \"b\" : 1,\n \"a\" : [1, 2] }"), S("{\"a\":[1,2],\"b\":1}")},
        {F::JSONCompact, S("\"bare\""), S("\"bare\"")},
        {F::RemoveStyles, S("as is"), S("as is")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(FilterText::Name(c.action).toStdString() + " on \"" + c.input.toStdString() + "\"");
        EXPECT_EQ(FilterText::GetResult(c.action, c.input, nullptr), c.output);
    }
}

TEST(FilterText, WrapAndUnwrapGiveTheLineBack)
{
    const QString line = Words(23) + u'\n';
    const QString wrapped = FilterText::GetResult(FilterText::Action::Wrap, line, nullptr);
    const QStringList lines = wrapped.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split(u' ').size(), 15);
    EXPECT_EQ(lines[1].split(u' ').size(), 8);
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::Unwrap, wrapped, nullptr), line);
    // Every wrapped line fits.
    const QString paragraph = Words(200);
    for (const QString& each :
         FilterText::GetResult(FilterText::Action::Wrap, paragraph, nullptr).split(u'\r'))
        EXPECT_LE(each.size(), 78);
}

TEST(FilterText, ShuffledLinesSortBackAndLoseNone)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
    const QString text = lines.join(u'\n') + u'\n';
    const QString shuffled = FilterText::GetResult(FilterText::Action::Shuffle, text, nullptr);
    EXPECT_NE(shuffled, text); // 1 in 200! to be equal
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::Sort, shuffled, nullptr), text);
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::Sort, S("a\nx\nb\ny"), nullptr),
              FilterText::GetResult(
                  FilterText::Action::Sort,
                  FilterText::GetResult(FilterText::Action::Shuffle, S("a\nx\nb\ny"), nullptr), nullptr));
}

// ---- Styles ------------------------------------------------------------------------------------

QVStyledText Styled(std::initializer_list<std::pair<const char*, QVTextAttributes>> pieces)
{
    QVStyledText text;
    for (const auto& [characters, attributes] : pieces)
        text.Append(S(characters), attributes);
    return text;
}

TEST(FilterText, StylesSurviveCaseChangesAndReplacements)
{
    struct StyledCase
    {
        FilterText::Action action;
        QVStyledText input;
        QVStyledText output;
    };
    const StyledCase cases[] = {
        {FilterText::Action::Uppercase, Styled({{"ab ", {}}, {"cd", Bold()}, {" ef", Italic()}}),
         Styled({{"AB ", {}}, {"CD", Bold()}, {" EF", Italic()}})},
        {FilterText::Action::Capitalize, Styled({{"hello ", {}}, {"wORLD", Bold()}}),
         Styled({{"Hello ", {}}, {"World", Bold()}})},
        {FilterText::Action::TitleCase, Styled({{"  the ", {}}, {"end", Bold()}, {" of it ", {}}}),
         Styled({{"The ", {}}, {"End", Bold()}, {" of It", {}}})},
        {FilterText::Action::Sentence, Styled({{"one. ", {}}, {"two", Bold()}}),
         Styled({{"One. ", {}}, {"Two", Bold()}})},
        {FilterText::Action::SmartQuotes, Styled({{"say ", {}}, {"\"hi\"", Bold()}}),
         Styled({{"say ", {}}, {"“hi”", Bold()}})},
        {FilterText::Action::Unwrap, Styled({{"one\n", Bold()}, {"two", Italic()}}),
         Styled({{"one ", Bold()}, {"two", Italic()}})},
        {FilterText::Action::WindowsLineEndings, Styled({{"a", {}}, {"\n", Bold()}, {"b", Italic()}}),
         Styled({{"a", {}}, {"\r\n", Bold()}, {"b", Italic()}})},
        {FilterText::Action::Wrap, Styled({{"a ", {}}, {"b", Bold()}}),
         Styled({{"a ", {}}, {"b\r", Bold()}})},
        {FilterText::Action::BulletControlCharacters, Styled({{"a", {}}, {"\x01", Bold()}, {"b", {}}}),
         Styled({{"a", {}}, {"•", Bold()}, {"b", {}}})},
        {FilterText::Action::ZapControlCharacters,
         Styled({{"a\x01", {}},
                 {"\x02"
                  "b",
                  Bold()}}),
         Styled({{"a", {}}, {"b", Bold()}})},
        {FilterText::Action::Sort, Styled({{"b\n", Bold()}, {"a", Italic()}}),
         Styled({{"a\n", Italic()}, {"b\n", Bold()}})},
        {FilterText::Action::TrimWhitespace, Styled({{" ", {}}, {"a", Bold()}, {" ", {}}}),
         Styled({{"a", Bold()}})},
    };
    for (const StyledCase& c : cases)
    {
        SCOPED_TRACE(FilterText::Name(c.action).toStdString() + " on \"" + c.input.String().toStdString() +
                     "\"");
        QVStyledText text = c.input;
        FilterText::Process(c.action, &text);
        EXPECT_EQ(text.String(), c.output.String());
        EXPECT_EQ(text.Runs(), c.output.Runs());
    }
}

TEST(FilterText, ACaseChangeOfAnotherLengthLosesTheStylesOfItsRange)
{
    ScopedLogPreferences logging({});
    QVStyledText text = Styled({{"stra", Bold()}, {"ße", Italic()}});
    FilterText::Process(FilterText::Action::Uppercase, &text);
    EXPECT_EQ(text.String(), S("STRASSE"));
    EXPECT_EQ(text.Runs(), Styled({{"STRASSE", Bold()}}).Runs());
    EXPECT_TRUE(
        ScopedLogPreferences::Lines().contains(QStringLiteral("Case changed length, so styles lost")));
}

TEST(FilterText, ThePlainTextMarkFollowsWhatTheFilterMakes)
{
    const QVStyledText styled = Styled({{"a\"b\"", Bold()}});
    struct MarkCase
    {
        FilterText::Action action;
        bool plainAfter;
    };
    for (const MarkCase c :
         {MarkCase{FilterText::Action::RemoveStyles, true}, MarkCase{FilterText::Action::EncodeBase64, true},
          MarkCase{FilterText::Action::URLHost, true},
          MarkCase{FilterText::Action::AttributedTextToRTF, true},
          MarkCase{FilterText::Action::SmartQuotes, false}, MarkCase{FilterText::Action::Uppercase, false}})
    {
        SCOPED_TRACE(FilterText::Name(c.action).toStdString());
        QVStyledText text = styled;
        text.setWasPlainText(false);
        FilterText::Process(c.action, &text);
        EXPECT_EQ(text.wasPlainText(), c.plainAfter);
    }
    QVStyledText rtf = styled;
    FilterText::Process(FilterText::Action::AttributedTextToRTF, &rtf);
    EXPECT_TRUE(rtf.String().startsWith(u"{\\rtf"));
    EXPECT_EQ(rtf.Runs().size(), 1u);
    EXPECT_TRUE(rtf.Runs()[0].attributes.bold);
    FilterText::Process(FilterText::Action::RTFToAttributedText, &rtf);
    EXPECT_FALSE(rtf.wasPlainText());
    EXPECT_EQ(rtf.String(), styled.String());
    EXPECT_TRUE(rtf.AttributesAt(0).bold);

    QVStyledText notRTF = QVStyledText::FromPlain(S("plain words"));
    FilterText::Process(FilterText::Action::RTFToAttributedText, &notRTF);
    EXPECT_EQ(notRTF.String(), QString());
}

// Wrap and unwrap scan for their lines and breaks instead of running their patterns; random
// texts built from the characters that meet at a break must come out the same both ways.
TEST(FilterTextWrapping, ScanAgreesWithPattern)
{
    const char* const pieces[] = {"x", "word", " ", "  ", "\t", "\r", "\n", "\r\n", "\v", "\f", "\u0085",
                                  "\u00A0", "\u2028", "\u3000", "\U0001F600", "\xed\xb0\x80", ".",
                                  "e\u0301", "\u200D", "_", "1", ",", "a-very-long-hyphenated-word"};
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round)
    {
        QString input;
        const int count = int(random() % 40);
        for (int k = 0; k < count; ++k)
            input += QString::fromUtf8(pieces[random() % std::size(pieces)]);
        for (const FilterText::Action action : {FilterText::Action::Wrap, FilterText::Action::Unwrap})
        {
            FilterText::SetPatternsOnlyForTesting(true);
            const QString expected = FilterText::GetResult(action, input, nullptr);
            FilterText::SetPatternsOnlyForTesting(false);
            EXPECT_EQ(FilterText::GetResult(action, input, nullptr), expected) << input.toStdString();
        }
    }
}

// ---- Counts ------------------------------------------------------------------------------------

TEST(FilterText, WordCountCountsWhatItsPatternMatches)
{
    const QString pattern = S("['‘’.\\w]+");
    for (const QString& text :
         {S("plain words, and more"), S("it’s ‘quoted’ ... e.g. 6.5"), S("_under_score x__y"),
          S("日本語 テキスト"), S("naïve café — Ελληνικά кириллица"), S("e\u0301 combining\u200Djoin"),
          S("𝒳𝒴 𝟙𝟚 😀 math"), S("١٢٣ arabic-indic ٤"), S("\xed\xa0\x80 lone"),
          QString(QChar(0xD800)) + S("x") + QChar(0xDC00)})
    {
        SCOPED_TRACE(text.toStdString());
        int64_t matches = 0;
        qvr::qvr_enumerateOccurrencesOfRegex(text, pattern,
                                             [&](const QVRegexMatch&, QVRange, bool&) { ++matches; });
        EXPECT_EQ(FilterText::WordCount(text), matches);
    }
}

TEST(FilterText, CountsAndTheirSeconds)
{
    EXPECT_EQ(FilterText::CharacterCount(S("xxx")), 3);
    EXPECT_EQ(FilterText::LineCount(S("\n")), 1);
    EXPECT_EQ(FilterText::LineCount(S("\n\n")), 2);
    float seconds = -1;
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::Wrap, S("x"), &seconds), S("x\r"));
    EXPECT_EQ(seconds, 10);
    FilterText::GetResult(FilterText::Action::TrimWhitespace, S("x"), &seconds);
    EXPECT_EQ(seconds, 2);
    FilterText::GetResult(FilterText::Action::JSONPretty, S("x"), &seconds);
    EXPECT_EQ(seconds, 1);
    FilterText::GetResult(FilterText::Action::ProcessTokens, S("plain"), &seconds);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::ProcessTokens, S("%%Calculate%1+2%"), &seconds),
              S("%Calculate%1+2%"));
    EXPECT_GE(seconds, 5);
}

// ---- Names, menu and descriptions --------------------------------------------------------------

TEST(FilterText, NamesMenuAndDescriptionsCoverEveryFilter)
{
    ScopedLogPreferences logging({});
    std::set<FilterText::Action> inMenu;
    int separators = 0;
    std::optional<FilterText::Action> previous = FilterText::Action::RemoveStyles;
    for (const std::optional<FilterText::Action>& entry : kPrivateFilterTextNamesMenu)
    {
        if (!entry)
        {
            EXPECT_TRUE(previous) << "two separators in a row";
            ++separators;
        }
        else
            EXPECT_TRUE(inMenu.insert(*entry).second) << FilterText::Name(*entry).toStdString();
        previous = entry;
    }
    EXPECT_EQ(separators, 14);
    EXPECT_EQ(inMenu.size(), size_t(FilterText::kCount));
    EXPECT_EQ(kPrivateFilterTextNamesMenu[47], FilterText::Action::DeleteLastPathComponent);
    for (int i = 0; i < FilterText::kCount; ++i)
    {
        const auto action = FilterText::Action(i);
        EXPECT_EQ(kFilterTextActions.Find(QVariant(FilterText::Name(action))), action);
        EXPECT_FALSE(FilterText::GetDescription(action).startsWith(u"kFilter")) << i;
    }
    EXPECT_EQ(FilterText::Name(FilterText::Action::JSONPretty), S("JSONPretty"));
    EXPECT_EQ(FilterText::GetDescription(FilterText::Action::Sort), S("Sort Lines"));
    EXPECT_TRUE(ScopedLogPreferences::Lines().filter(u"Assertion Failed").isEmpty());
}

TEST(FilterText, NullTextAndUnknownFilter)
{
    ScopedLogPreferences logging({});
    EXPECT_EQ(FilterText::Process(FilterText::Action::Uppercase, nullptr), 0);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(u"Assertion Failed: theText"));
    QVStyledText text(S("abc"));
    EXPECT_EQ(FilterText::Process(FilterText::Action(FilterText::kCount), &text), 0);
    EXPECT_EQ(FilterText::Process(FilterText::Action(-1), &text), 0);
    EXPECT_EQ(text.String(), S("abc"));
}

TEST(FilterText, PortsAndTildes)
{
    EXPECT_EQ(qvr::qvr_filterTextPort(QUrl(S("ftp://h:21/"))), S("21"));
    EXPECT_EQ(qvr::qvr_filterTextPort(QUrl(S("ftp://h/"))), S(""));
    const QString home =
        FilterText::GetResult(FilterText::Action::ExpandTildeInPath, S("~/notes.txt"), nullptr);
    EXPECT_EQ(home, QDir::homePath() + S("/notes.txt"));
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::AbbreviateWithTildeInPath, home, nullptr),
              S("~/notes.txt"));
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::StandardizePath, S("~/a/../b"), nullptr),
              QDir::homePath() + S("/b"));
}

TEST(FilterText, ResolvingSymlinksFollowsLinksOfTheExistingPart)
{
    const QString folder = QDir::tempPath() + S("/filter-links");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder + S("/real")));
    ASSERT_TRUE(QFile::link(folder + S("/real"), folder + S("/link")));
    EXPECT_EQ(
        FilterText::GetResult(FilterText::Action::ResolveSymlinks, folder + S("/link/missing/x"), nullptr),
        QFileInfo(folder).canonicalFilePath() + S("/real/missing/x"));
}

// ---- Values named by the text ------------------------------------------------------------------

class FilterTextValues : public FreshVariableStoreTest
{
protected:
    void TearDown() override
    {
        CSClipboardDomain::Stop();
        FreshVariableStoreTest::TearDown();
    }
};

TEST_F(FilterTextValues, NamedVariablesShowTheirValueAndPasswords)
{
    const VariableInstanceInformation scope;
    ASSERT_TRUE(QVVariables::Set(scope, S("Filter Value"), S("42"), QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(scope, S("Filter Password"), S("secret"), QVVariables::kFromEngineUnitTest));
    float seconds = 0;
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::ValueOfNamedVariable, S("Filter Value"), &seconds),
              S("42"));
    EXPECT_EQ(seconds, 2);
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::ValueOfNamedVariable, S("Filter Password"), nullptr),
              S("secret"));
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::ValueOfNamedVariable, S("No Such Variable"), nullptr),
              S(""));
    EXPECT_EQ(FilterText::GetResult(FilterText::Action::ValueOfNamedVariable, S("%%%"), nullptr), S(""));
}

TEST_F(FilterTextValues, NamedClipboardsByUIDThenName)
{
    const auto plain = CSClipboardDataSet::MakeShared(S("Notes"), S("UID-1"));
    plain->SetClipboardDataSet(XClipboardDataSet::MakeShared(QVStyledText::FromPlain(S("plain notes"))));
    const auto styled = CSClipboardDataSet::MakeShared(S("UID-1"), S("UID-2"));
    styled->SetClipboardDataSet(XClipboardDataSet::MakeShared(Styled({{"bold", Bold()}})));
    const auto empty = CSClipboardDataSet::MakeShared(S("Empty"), XClipboardDataSet::MakeShared(QVariantList{}), S("UID-3"));
    CSClipboardDomain::InsertClipDataSet(plain, QString());
    CSClipboardDomain::InsertClipDataSet(styled, QString());
    CSClipboardDomain::InsertClipDataSet(empty, QString());

    EXPECT_EQ(CSClipboardDomain::GetClipDataSetByUIDorName(S("UID-1")), plain); // the UID wins over a name
    EXPECT_EQ(CSClipboardDomain::GetClipDataSetByUIDorName(S("Empty")), empty);
    EXPECT_EQ(CSClipboardDomain::GetClipDataSetByUIDorName(S("nothing")), nullptr);

    QVStyledText text(S("Notes"), Italic());
    EXPECT_EQ(FilterText::Process(FilterText::Action::ValueOfNamedClipboard, &text), 2);
    EXPECT_EQ(text.String(), S("plain notes"));
    EXPECT_TRUE(text.wasPlainText());
    EXPECT_FALSE(text.AttributesAt(0).italic);

    text = QVStyledText::FromPlain(S("UID-2"));
    FilterText::Process(FilterText::Action::ValueOfNamedClipboard, &text);
    EXPECT_EQ(text.String(), S("bold"));
    EXPECT_TRUE(text.AttributesAt(0).bold);
    EXPECT_FALSE(text.wasPlainText());

    for (const QString& missing : {S("Empty"), S("nothing")})
    {
        text = QVStyledText::FromPlain(missing);
        FilterText::Process(FilterText::Action::ValueOfNamedClipboard, &text);
        EXPECT_EQ(text.String(), qvr::localized(S("FilterTextNoNamedClipboardFound")));
        EXPECT_TRUE(text.wasPlainText());
    }
}

} // namespace

// The word pass of TitleCase decides plain words itself; it must give what the pattern gives,
// for the cases that sit on its edges and for random texts built from pieces that meet there.
TEST(FilterTextTitleCase, ShortcutAgreesWithPattern)
{
    const auto both = [](const QString& input)
    {
        FilterText::SetPatternsOnlyForTesting(true);
        const QString expected = FilterText::GetResult(FilterText::Action::TitleCase, input, nullptr);
        FilterText::SetPatternsOnlyForTesting(false);
        EXPECT_EQ(FilterText::GetResult(FilterText::Action::TitleCase, input, nullptr), expected) << input.toStdString();
    };
    for (const char* input :
         {"q&a at&t a an AND As aT but BY en for If in OF on or The to v v. vs vs. via", "1 the 2.5 of",
          "x /var/run a", "file.txt a example.com: the", "it's a IPhone iPhone McDonald's", "word, of; the: a. v! an?",
          "___if the___ (a) [of] \"the\" 'an' “in” café a", "mail@example.com of 100's of buyer's", "a\tb\nc\rd the end of",
          "Of", "end of", "end: of.", "end of...", "a b_c d-e f/g h\\i"})
        both(QString::fromUtf8(input));
    const char* const pieces[] = {"a", "the", "of", "vs.", "v.", "Word", "word", "WORD", "wOrd", "it's", "2.5", "1984",
                                  "/usr", "x.y", "q&a", "at&t", "_", "(", ")", "\"", "’", "é", ",", ".", ":", "!", "-",
                                  " ", " ", " ", "\n", "\t", "McX", "'", "[", "]", "{", "}", "“", "”", "‘", "s",
                                  ";", "?", "a's", "vs's", "O'Neil", "don'T", "AN", "Via", "\u017Ft", "\u212A", "ß", "ÿ", "Éa", "aÉ", "×", "µ", "1984s", "$3", "-", "_1"};
    std::mt19937 random(25);
    for (int round = 0; round < 4000; ++round)
    {
        QString input;
        const int count = int(random() % 12);
        for (int k = 0; k < count; ++k)
            input += QString::fromUtf8(pieces[random() % std::size(pieces)]);
        both(input);
    }
}
