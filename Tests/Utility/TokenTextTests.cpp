// The token scanner: tokens, capture references, escapes and case conversion in the three
// processing modes, index suffixes, the variable fallback, the insertion point and the time
// saved, with the catalogue values the scanner computes itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "FreshVariableStoreTest.h"
#include "Defines/QVVariables.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/SystemInfo.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

class TokenTextTest : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        mDesktop->SetMouseLocation(QPointF(12, 34.5));
        Platform::XDesktop::Install(mDesktop);
        TokenText::SetExecutionValueHook(
            [](const QString& name) -> std::optional<QString>
            {
                if (name == u"TriggerValue")
                    return QStringLiteral("a|b|c");
                return std::nullopt;
            });
    }
    void TearDown() override
    {
        TokenText::SetExecutionValueHook(nullptr);
        Platform::XDesktop::Install(nullptr);
        FreshVariableStoreTest::TearDown();
    }
    static void Set(const QString& name, const QString& value)
    {
        ASSERT_TRUE(
            QVVariables::Set(VariableInstanceInformation(), name, value, QVVariables::kFromEngineUnitTest));
    }
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
};

struct Case
{
    const char* text;
    const char* normal;               // kNormal
    const char* tokensOnly = nullptr; // kTextTokensOnly; nullptr: the same as kNormal
};

void CheckModes(const Case& c, const QVariantMap* context = nullptr)
{
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokenText::GetResult(S(c.text), {.context = context}), S(c.normal));
    EXPECT_EQ(TokenText::GetResult(S(c.text), {.mode = kTextTokensOnly, .context = context}),
              S(c.tokensOnly ? c.tokensOnly : c.normal));
    float saved = -1;
    EXPECT_EQ(TokenText::GetResult(S(c.text), {.mode = kNothing, .timeSaved = &saved, .context = context}),
              S(c.text));
    EXPECT_EQ(saved, 0);
}

TEST_F(TokenTextTest, TokensEscapesAndCaseConversion)
{
    Set(QStringLiteral("Global"), QStringLiteral("value"));
    Set(QStringLiteral("Empty"), QString());
    Set(QStringLiteral("Literal"), QStringLiteral("%UserLoginID%\\n$1"));
    Set(QStringLiteral("MyAsk"), QStringLiteral("held"));
    const QString login = TokenText::GetResult(QStringLiteral("%UserLoginID%"));
    ASSERT_FALSE(login.isEmpty());
    ASSERT_NE(login, QStringLiteral("%UserLoginID%"));
    const Case cases[] = {
        {"100% and 50% off", "100% and 50% off"},
        {"%%", "%"},
        {"%%LongDate%", "%LongDate%"},
        {"%Global%", "value"},
        {"%Foo%", "%Foo%"},
        {"%Empty%", "%Empty%"},
        {"%LocalFoo%", ""},
        {"%InstanceFoo%", ""},
        {"%frontwindowframe%", "%frontwindowframe%"},
        {"%Literal%", "%UserLoginID%\\n$1"},
        {"\\", "\\"},
        {"\\\\", "\\", "\\\\"},
        {"\\\\\\", "\\\\", "\\\\\\"},
        {"\\\\\\\\", "\\\\", "\\\\\\\\"},
        {"\\\\\\r\\t\\n", "\\\r\t\n", "\\\\\\r\\t\\n"},
        {"\\a\\b\\e\\f\\v\\$\\%", "\a\b\x1B\f\v$%", "\\a\\b\\e\\f\\v\\$\\%"},
        {"\\q\\", "\\q\\"},
        {"\\1$1", "\\1$1"},
        {"%0D%", "\r"},
        {"%00E9%", "\u00E9"},
        {"%01F600%", "\U0001F600"},
        {"%1F600%", "%1F600%"},
        {"%0110000%", "%0110000%"},
        {"%00D800%", "%00D800%"},
        {"\\u\\LhELLO wORLD", "Hello world", "\\u\\LhELLO wORLD"},
        {"\\l\\UHELLO", "hELLO", "\\l\\UHELLO"},
        {"\\Uab%%cd\\E ef", "AB%CD ef", "\\Uab%cd\\E ef"},
        {"\\U%Global%\\E!", "VALUE!", "\\Uvalue\\E!"},
        {"\\u%Global%", "Value", "\\uvalue"},
        {"\\Ustra\u00DFe", "STRASSE", "\\Ustra\u00DFe"},
        {"%MyAsk%", "%MyAsk%"},
        {"%Ask%", "%Ask%"},
        {"%Ask1:Name%", "%Ask1:Name%"},
        {"%Ask2=Default value%", "%Ask2=Default value%"},
        {"%Tab%%Space%%LineFeed%%Return%", "\t \n\r"},
        {"%OptionReturn%", "\u4DD7"},
        {"%Delete%", "%Delete%"},
        // An empty pattern gives nothing; the "%%" after the name is then a percent sign.
        {"%ICUDateTime%%", "%ICUDateTime%"},
        {"%CurrentMouse[1]%", "12"},
        {"%CurrentMouse[-1]%", "35"},
        {"%CurrentMouse[0]%", "2"},
        {"%CurrentMouse[3]%", ""},
        {"%CurrentMouse[-3]%", ""},
        {"%CurrentMouse[1+1]%", "35"},
        {"%CurrentMouse[1+]%", "%CurrentMouse[1+]%"},
        {"%CurrentMouse[1%", "%CurrentMouse[1%"},
        {"%TriggerValue[2]|%", "b"},
        {"%TriggerValue%", "a|b|c"},
        {"%UserName[1]%", "%UserName[1]%"},
        {"%LongDate[1]%", "%LongDate[1]%"},
        {"%Global[1]%", "%Global[1]%"},
        {"%FrontWindowFrame[0]%", "4"},
        {"%FrontWindowFrame[5]%", ""},
        {"%LastAbortedActionID%", ""},
        {"%ActionResult%", "No Action"},
        {"%JSONValuePrettyPretty%", "%JSONValuePrettyPretty%"},
    };
    for (const Case& c : cases)
        CheckModes(c);
    // A left token gives its closing "%" to the next one.
    EXPECT_EQ(TokenText::GetResult(QStringLiteral("%Foo%UserLoginID%")), QStringLiteral("%Foo") + login);
}

// A machine whose computer name cannot be had.
class FakeSystem final : public Platform::SystemInfo
{
public:
    std::optional<QString> UserName() override { return QStringLiteral("Ada Lovelace"); }
    std::optional<QString> UserLoginID() override { return QStringLiteral("ada"); }
    QString UserHome() override { return QStringLiteral("/home/ada"); }
    std::optional<QString> ComputerName() override { return std::nullopt; }
    std::optional<QString> SystemLongVersion() override { return QStringLiteral("Example OS 12"); }
};

TEST_F(TokenTextTest, UserComputerAndSystemValues)
{
    Platform::SystemInfo::Install(std::make_shared<FakeSystem>());
    const Case cases[] = {
        {"%UserName%|%UserLoginID%|%UserHome%", "Ada Lovelace|ada|/home/ada"},
        {"%MacName%", "Unknown Mac"},
        {"%SystemLongVersion%=%LongSystemVersion%", "Example OS 12=Example OS 12"},
        // The patch number is 0, so two numbers.
        {"%SystemVersion%", "99.0"},
        {"%ExecutingInstance%", "=:="},
    };
    for (const Case& c : cases)
        CheckModes(c);
    Platform::SystemInfo::Install(nullptr);
    const QString uuid = TokenText::GetResult(QStringLiteral("%RandomUUID%"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(uuid).hasMatch())
        << uuid.toStdString();
}

TEST_F(TokenTextTest, HexadecimalNamesOfOtherLengthsReadVariables)
{
    Set(QStringLiteral("ABC"), QStringLiteral("three digits"));
    Set(QStringLiteral("ABCD"), QStringLiteral("four digits"));
    EXPECT_EQ(TokenText::GetResult(QStringLiteral("%ABC%")), QStringLiteral("three digits"));
    EXPECT_EQ(TokenText::GetResult(QStringLiteral("%ABCD%")), QString(QChar(0xABCD)));
}

TEST_F(TokenTextTest, CaptureReferences)
{
    // "abc-def" matched by (\w+)-(\w+)(?<name>x)?: four ranges, the named group took no part.
    const QVRegexMatch match({QVRange{0, 7}, QVRange{0, 3}, QVRange{4, 3}, kQVNoRange}, false);
    const QVariantMap context =
        TokenText::ContextForRegexResult(QStringLiteral("abc-def"), match, {{QStringLiteral("name"), 3}});
    const Case cases[] = {
        {"$0|$1|$2", "abc-def|abc|def"},
        {"$12", "abc2"},
        {"$4", "$4"},
        {"${2}", "def"},
        {"${12}", "${12}"},
        {"$$", "$"},
        {"$x", "$x"},
        {"${name}", ""},
        {"${other}", "${other}"},
        {"\\1-\\2", "abc-def", "\\1-\\2"},
        {"\\5", "\\5", "\\5"},
        {"\\U$2", "DEF", "\\Udef"},
    };
    for (const Case& c : cases)
        CheckModes(c, &context);
    // A context without a match result reads "$" as an ordinary character.
    const QVariantMap plain{{QStringLiteral("MatchResult"), QStringLiteral("abc")}};
    EXPECT_EQ(TokenText::GetResult(QStringLiteral("$1$$"), {.context = &plain}), QStringLiteral("$1$$"));
}

TEST_F(TokenTextTest, TimeSaved)
{
    Set(QStringLiteral("Hundred"), QString(100, u'x'));
    Set(QStringLiteral("Sixty"), QString(60, u'x'));
    Set(QStringLiteral("FiftyNine"), QString(59, u'x'));
    const std::pair<const char*, float> cases[] = {
        {"%%", 5},      {"%Hundred%", 10}, {"%FiftyNine%", 5},
        {"%Sixty%", 6}, {"\\n", 5},        {"no tokens", 0},
        {"%Foo%", 0},   {"%%%Sixty%", 11}, {"%FrontDocumentPath%", 7},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        float saved = -1;
        TokenText::GetResult(S(text), {.timeSaved = &saved});
        EXPECT_EQ(saved, expected);
    }
    QVStyledText styled = QVStyledText::FromPlain(QStringLiteral("%Sixty%"));
    EXPECT_EQ(TokenText::Process(styled, kNothing, kNo), 0);
    EXPECT_EQ(styled.String(), QStringLiteral("%Sixty%"));
}

TEST_F(TokenTextTest, StyledTextKeepsStylesAndTheInsertionPoint)
{
    QVTextAttributes bold;
    bold.bold = true;
    QVStyledText text =
        QVStyledText::FromRuns(QStringLiteral("A%|%B %Tab%c"), {QVTextRun{0, 1, {}}, QVTextRun{6, 5, bold}});
    text.setSelectionPoint(0);
    TokenText::Process(text, kNormal, kNo);
    EXPECT_EQ(text.String(), QStringLiteral("AB \tc"));
    EXPECT_EQ(text.selectionPoint(), 1);
    // The tab took the attributes of the token's first character.
    EXPECT_TRUE(text.AttributesAt(3).bold);
    EXPECT_FALSE(text.AttributesAt(2).bold);

    // Case conversion of the same length keeps every run.
    QVStyledText mixed =
        QVStyledText::FromRuns(QStringLiteral("\\Uab"), {QVTextRun{2, 1, {}}, QVTextRun{3, 1, bold}});
    TokenText::Process(mixed, kNormal, kNo);
    EXPECT_EQ(mixed.String(), QStringLiteral("AB"));
    EXPECT_FALSE(mixed.AttributesAt(0).bold);
    EXPECT_TRUE(mixed.AttributesAt(1).bold);

    // Many tokens in many runs: each value takes its own token's style, the case conversion
    // carries across all of them, and the text keeps its marks.
    QString many = QStringLiteral("\\U");
    std::vector<QVTextRun> pieces;
    for (int i = 0; i < 2000; ++i)
    {
        pieces.push_back(QVTextRun{many.size(), 6, i % 2 ? bold : QVTextAttributes()});
        many += QStringLiteral("%Tab%a");
    }
    QVStyledText tokens = QVStyledText::FromRuns(many, pieces);
    tokens.setOnlyWantPlainText(true);
    TokenText::Process(tokens, kNormal, kNo);
    ASSERT_EQ(tokens.String(), QStringLiteral("\tA").repeated(2000));
    EXPECT_TRUE(tokens.onlyWantPlainText());
    EXPECT_FALSE(tokens.wasPlainText());
    for (qsizetype i = 0; i < tokens.Length(); ++i)
        ASSERT_EQ(tokens.AttributesAt(i).bold, (i / 2) % 2 == 1) << i;

    EXPECT_EQ(TokenText::GetResult(QStringLiteral("A%|%B")), QStringLiteral("AB"));
    QVStyledText none = QVStyledText::FromPlain(QStringLiteral("AB"));
    none.setSelectionPoint(1);
    TokenText::Process(none, kNormal, kNo);
    EXPECT_EQ(none.selectionPoint(), kQVNotFound);
}

TEST(TokenTextIndex, ReplaceForStringArrayIndex)
{
    struct IndexCase
    {
        const char* value;
        int64_t index;
        const char* separator;
        const char* result;
    };
    const IndexCase cases[] = {
        {"a,b,c", 0, ",", "3"},    {"a,b,c", 2, ",", "b"},  {"a,b,c", 4, ",", ""},
        {"a,b,c", -1, ",", "c"},   {"a,b,c", -3, ",", "a"}, {"a,b,c", -4, ",", ""},
        {"a,b,c", 7, "", "a,b,c"}, {"", 0, ",", "1"},       {"a::b", 2, "::", "b"},
    };
    for (const IndexCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TokenText::ReplaceForStringArrayIndex(S(c.value), c.index, S(c.separator)), S(c.result));
    }
    EXPECT_EQ(TokenText::ReplaceForStringArrayIndex(std::nullopt, 0, QStringLiteral(",")),
              QStringLiteral("1"));
}

TEST(TokenTextIndex, SuffixExtentSeparatorAndFailures)
{
    struct SuffixCase
    {
        const char* text;
        bool ok;
        int64_t index;
        const char* separator;
        qsizetype end;
    };
    // The range starts at the token's "%" and ends just after its "[".
    const SuffixCase cases[] = {
        {"%X[3]%", true, 3, ",", 6},        {"%X[1+(2*3)]%rest", true, 7, ",", 12},
        {"%X[2.9]\\t%", true, 2, "\t", 10}, {"%X[-2.9]; %", true, -2, "; ", 11},
        {"%X[(2*3)]%", true, 6, ",", 10},   {"%X[1]", false, 0, "", 0},
        {"%X[abc]%", false, 0, "", 0},      {"%X[1\n]%", false, 0, "", 0},
    };
    for (const SuffixCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        QVRange range{0, 3};
        int64_t index = 0;
        QString separator;
        ASSERT_EQ(TokenText::ExpandCommaIndexFor(S(c.text), range, nullptr, index, separator), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(separator, S(c.separator));
        EXPECT_EQ(range.end(), c.end);
    }
}

TEST(TokenTextIndex, AFailedIndexExpressionIsLogged)
{
    ScopedLogPreferences logs({});
    QVRange range{0, 3};
    int64_t index = 0;
    QString separator;
    EXPECT_FALSE(TokenText::ExpandCommaIndexFor(QStringLiteral("%X[1+]%"), range, nullptr, index, separator));
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(QStringLiteral("Failed to get index expression for [ 1+ ]")))
        << ScopedLogPreferences::Lines().join(u'\n').toStdString();
}

TEST(TokenTextQuoting, QuotedTextExpandsToItself)
{
    const char* texts[] = {"100% \\n %Foo% \\\\", "%%", "\\", "$1 %|%"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(TokenText::GetResult(TokenText::Quote(S(text), true)), S(text));
        EXPECT_EQ(TokenText::GetResult(TokenText::Quote(S(text), false), {.mode = kTextTokensOnly}), S(text));
    }
}

TEST(TokenTextCaseConversion, StatesAndRanges)
{
    struct ConversionCase
    {
        CaseConversionState state;
        const char* text;
        const char* result;
        CaseConversionState after;
    };
    const ConversionCase cases[] = {
        {kCaseNone, "aBc", "aBc", kCaseNone},
        {kCaseUpper, "aBc", "ABC", kCaseUpper},
        {kCaseLower, "aBc", "abc", kCaseLower},
        {kCaseUpperNext, "aBc", "ABc", kCaseNone},
        {kCaseUpperNextThenLower, "aBC", "Abc", kCaseLower},
        {kCaseLowerNext, "ABC", "aBC", kCaseNone},
        {kCaseLowerNextThenUpper, "Abc", "aBC", kCaseUpper},
        // A base character with its combining mark is one character.
        {kCaseUpperNext, "e\u0301x", "E\u0301x", kCaseNone},
        {kCaseUpper, "\u00DF", "SS", kCaseUpper},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        QVStyledText text(QStringLiteral("<") + S(c.text) + QStringLiteral(">"));
        CaseConversionState state = c.state;
        const qsizetype end = TokenText::ProcessCaseConversion(state, text, QVRange{1, S(c.text).size()});
        EXPECT_EQ(text.String(), QStringLiteral("<") + S(c.result) + QStringLiteral(">"));
        EXPECT_EQ(end, 1 + S(c.result).size());
        EXPECT_EQ(state, c.after);
    }
    QVStyledText empty(QStringLiteral("ab"));
    CaseConversionState state = kCaseUpperNext;
    EXPECT_EQ(TokenText::ProcessCaseConversion(state, empty, QVRange{1, 0}), 1);
    EXPECT_EQ(state, kCaseUpperNext);
}

} // namespace
