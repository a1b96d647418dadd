// The calculation language and its entry points: results and failures of the
// language itself, error kinds with their positions, variables inside
// calculations, bounded nesting, integer conversions at the edges of the 64-bit
// range, bracketed token arguments and the function list of the editor's
// pickers.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "FreshVariableStoreTest.h"
#include "Defines/QVVariables.h"
#include "TestSupport.h"
#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CalculationEngine.h"
#include "Utility/Tokens/FunctionEntry.h"

namespace
{

using Kind = CalculateErrorType;

// A result text, or the error kind (and, where given, its position).
struct CaseInCalculation
{
    const char* text;
    const char* result; // nullptr: fails
    Kind kind = Kind::kNone;
    int64_t position = -1; // -1: any position
};

void CheckCalculation(const CaseInCalculation& c)
{
    SCOPED_TRACE(c.text);
    CalculateError error{Kind::kSyntaxError, 99999};
    const std::optional<QString> result = Calculate::Calculate(S(c.text), &error);
    if (c.result)
    {
        ASSERT_TRUE(result.has_value()) << "error " << int(error.type) << " at " << error.position;
        EXPECT_EQ(*result, S(c.result));
        EXPECT_EQ(error.type, Kind::kNone);
        EXPECT_EQ(error.position, 0u);
        return;
    }
    EXPECT_FALSE(result.has_value()) << result->toStdString();
    EXPECT_EQ(error.type, c.kind);
    if (c.position >= 0)
    {
        EXPECT_EQ(error.position, uint64_t(c.position));
    }
}

class Calculation : public FreshVariableStoreTest
{
protected:
    static void Set(const char* name, const char* value)
    {
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), S(name), S(value),
                                     QVVariables::kFromEngineUnitTest));
    }
};

TEST(CalculationLanguage, EdgeCases)
{
    const CaseInCalculation cases[] = {
        {"1 + 2 * 3", "7"},
        {"2^3^2", "512"},
        {"2**3", "8"},
        {"-2^2", "4"},
        {"--2", "2"},
        {"+2", nullptr, Kind::kSyntaxError, 0},
        {"(1,2)", nullptr, Kind::kSyntaxError, 2},
        {"1, 2+3", "1,5"},
        {"7 / 0.00000001", nullptr, Kind::kSyntaxError, 14},
        {"7 / 0.001", "7000"},
        {"0.1 + 0.2 = 0.3", "1"},
        {"0.1 + 0.2 == 0.3", "1"},
        {"1e5", nullptr, Kind::kSyntaxError, 0},
        {"1_000 + $10", "1016"},
        {"0x1F + 0X1f", "62"},
        {"2#101", "5"},
        {"36#Z", "35"},
        {"37#1", nullptr, Kind::kSyntaxError, 0},
        {"16#FF.8", "255.5"},
        {".5 + . + $", "0.5"},
        {"1.2.3", nullptr, Kind::kSyntaxError, 0},
        {"5!", "120"},
        {"3!!", "720"},
        {"0! + 1!", "2"},
        {"29! > 8.8e30", nullptr, Kind::kSyntaxError}, // no exponent notation
        {"30!", nullptr, Kind::kSyntaxError, 3},
        {"(-1)!", nullptr, Kind::kSyntaxError, 5},
        {"90°", "1.57079633"},
        {"50%", "0.5"},
        {"1 ? 2 : 3", "2"},
        {"0.0000001 ? 2 : 3", "3"},
        {"1 ? 2", nullptr, Kind::kSyntaxError, 5},
        {"1 ? 2 : 0 ? 3 : 4", "2"},
        {"0 ? 2 : 0 ? 3 : 4", "4"},
        {"-7 MOD 3", "-1"},
        {"-7 ¿ 3", "-1"},
        {"7 MOD 0.5", nullptr, Kind::kSyntaxError, 9},
        {"-7 DIV 2", "-3"},
        {"-7 ⨸ 2", "-3"},
        {"1 << 65", "2"},
        {"1 ≪ 3 ≫ 1", "4"},
        {"-8 >> 1", "-4"},
        {"6 XOR 3", "5"},
        {"6 AND 3", "2"},
        {"6 & 3 | 8", "10"},
        {"6 OR 1", "7"},
        {"'A'", "65"},
        {"'AB'", "16706"},
        {"\"\"", "0"},
        {"'A", nullptr, Kind::kSyntaxError, 0},
        {"-0", "-0"},
        {"", nullptr, Kind::kSyntaxError, 0},
        {"   ", nullptr, Kind::kSyntaxError, 0},
        {"5!=120", "1"},
        {"5 <> 5", "0"},
        {"5 ≠ 4", "1"},
        {"1 < 2 AND 3 < 4", "1"},
        {"2 ≤ 2, 3 ≥ 4, 2 <= 1, 2 >= 2", "1,0,0,1"},
        {"2 << 1 + 1", "8"},
        {"2X", nullptr, Kind::kSyntaxError, 0},
        {"1 2", nullptr, Kind::kSyntaxError, 2},
        {"2(3)", nullptr, Kind::kSyntaxError, 1},
        {"10^400", "inf"},
        {"-10^400", "inf"}, // the sign binds to 10 alone
        {"0 - 10^400", "-inf"},
        {"√9 + SQRT 2^2", "5"},
        {"PI", "3.14159265"},
        {"π - Π", "0"},
        {"10 – 3 — 2 − 1", "4"},
        {"9 ÷ 2", "4.5"},
        {"1 ~ 2", nullptr, Kind::kSyntaxError, 2},
        {"1\t+\n2", "3"},
        {"1/3", "0.33333333"},
        {"10^20", "100000000000000000000"},
        // A function binds like a sign: SIN 2^2 is (SIN 2)^2.
        {"ROUND(2.5)", "3"},
        {"1 + SIN 1", "1.84147098"},
        {"SIN 2^2", "0.82682181"},
        // Integer conversions saturate at the ends of the 64-bit range; NaN
        // converts to 0.
        {"-9223372036854775808 DIV -1", "9223372036854775808"},
        {"-9223372036854775808 MOD -1", "0"},
        {"2^80 DIV 2^62", "1"},
        {"-(2^80) DIV 2^62", "-2"},
        {"(-1)^0.5 MOD 5", "0"},
        {"5 MOD (-1)^0.5", nullptr, Kind::kSyntaxError, 14},
        {"1 << -1", "-9223372036854775808"},
        {"2^70 AND 1", "1"},
    };
    for (const CaseInCalculation& c : cases)
        CheckCalculation(c);
}

TEST(CalculationLanguage, NestingIsBoundedWithoutExhaustingTheStack)
{
    const int limit = CalculationEngine::kMaxNesting;
    const auto nested = [](const QString& open, int depth, const QString& middle, const QString& close)
    { return open.repeated(depth) + middle + close.repeated(depth); };
    // At the limit everything still works.
    CheckCalculation({nested(QStringLiteral("("), limit, QStringLiteral("1"), QStringLiteral(")")).toUtf8().constData(),
           "1"});
    CheckCalculation({nested(QStringLiteral("-"), limit, QStringLiteral("1"), QString()).toUtf8().constData(), "1"});

    const struct
    {
        QString text;
        int64_t position;
    } deep[] = {
        {nested(QStringLiteral("("), 100000, QStringLiteral("1"), QStringLiteral(")")), limit},
        {nested(QStringLiteral("-"), 100000, QStringLiteral("1"), QString()), limit},
        {nested(QStringLiteral("√"), 100000, QStringLiteral("1"), QString()), limit},
        {nested(QStringLiteral("V["), 100000, QStringLiteral("1"), QStringLiteral("]")), 2 * limit + 1},
        {QStringLiteral("2") + QStringLiteral("^2").repeated(100000), 2 * limit + 1},
        {QStringLiteral("1") + QStringLiteral("?1:1").repeated(100000), 4 * limit + 1},
    };
    for (const auto& c : deep)
    {
        SCOPED_TRACE(c.text.left(12).toStdString());
        CalculateError error;
        EXPECT_FALSE(Calculate::Calculate(c.text, &error).has_value());
        EXPECT_EQ(error.type, Kind::kSyntaxError);
        EXPECT_EQ(error.position, uint64_t(c.position));
    }
}

TEST(CalculationLanguage, ErrorPrecedence)
{
    CalculationEngine engine(QStringLiteral("1"));
    engine.SetWarningOrError(5, Kind::kUndefinedLocalVariable);
    engine.SetWarningOrError(6, Kind::kUndefinedLocalVariable);
    EXPECT_EQ(engine.Error().position, 5u);
    engine.SetWarningOrError(7, Kind::kUndefinedVariable); // replaces a local-variable error
    engine.SetWarningOrError(8, Kind::kTokenTextError);    // but not a global one
    EXPECT_EQ(engine.Error().type, Kind::kUndefinedVariable);
    EXPECT_EQ(engine.Error().position, 7u);
    engine.SetWarningOrError(9, Kind::kSyntaxError);
    engine.SetWarningOrError(10,
                             Kind::kSyntaxError); // the first syntax error wins
    engine.SetWarningOrError(11, Kind::kUndefinedVariable);
    engine.SetWarningOrError(12, Kind::kNone); // refused
    EXPECT_EQ(engine.Error().type, Kind::kSyntaxError);
    EXPECT_EQ(engine.Error().position, 9u);
    EXPECT_EQ(engine.WarningPosition(), 7u);
}

TEST_F(Calculation, VariablesInCalculations)
{
    Set("V", "10,20,300,400");
    Set("P", "3,4");
    Set("Found", "1,2,3,4,0.5");
    Set("Sum", "3+4");
    Set("Pair", "1,2");
    Set("Tést Unîcøde", "1");
    Set("Window Left Edge", "100");
    Set("X", "7");
    Set("X MOD", "40");
    Set("sin", "0.5");
    Set("Deep", "Sum * 2");
    const CaseInCalculation cases[] = {
        {"V.RIGHT", "310"},
        {"V.MIDY", "220"},
        {"V . midx + V.Left + V.top", "190"},
        {"V.WIDTH, V.HEIGHT, V.BOTTOM", "300,400,420"},
        {"V[0]", "4"},
        {"V[-1]", "400"},
        {"V[1+1] + V [ -4 ]", "30"},
        {"V[5]", nullptr, Kind::kUndefinedVariable, 0},
        {"V[-5]", nullptr, Kind::kUndefinedVariable, 0},
        {"V[0 - 2^63]", nullptr, Kind::kUndefinedVariable, 0},
        {"V[0 - 10^400] + V[10^400]", nullptr, Kind::kUndefinedVariable, 0},
        {"V.FUZZ", nullptr, Kind::kUndefinedVariable, 2},
        {"V.INDEX", nullptr, Kind::kSyntaxError, 2},
        {"V.DEPTH", nullptr, Kind::kSyntaxError, 2},
        {"V[1", nullptr, Kind::kSyntaxError, 3},
        {"P.X + P.Y, P.WIDTH, P.HEIGHT", "7,3,4"},
        {"P.RIGHT", nullptr, Kind::kUndefinedVariable},
        {"Found.FUZZ", "0.5"},
        {"Sum", "7"},
        {"Pair", nullptr, Kind::kUndefinedVariable, 0},
        {"Pair[2]", "2"},
        {"2 + Tést Unîcøde", "3"},
        {"Window Left Edge + 10", "110"},
        {"X MOD 3", "1"},
        {"X MOD+2", "42"},
        {"X MOD(3)", nullptr, Kind::kSyntaxError, 5},
        {"X  AND  3", "3"},
        {"sin * 2", "1"},
        {"sin(1)", nullptr, Kind::kSyntaxError, 3},
        {"Deep + Sum", "21"},
        {"Undefined Thing + 1", nullptr, Kind::kUndefinedVariable, 0},
        {"2 + Nope", nullptr, Kind::kUndefinedVariable, 4},
        {"Local Missing", nullptr, Kind::kUndefinedLocalVariable, 0},
        {"Instance Missing + 1", nullptr, Kind::kUndefinedLocalVariable, 0},
        {"Local Missing + Nope + Other", nullptr, Kind::kUndefinedVariable, 16},
        {"Nope + (1", nullptr, Kind::kSyntaxError, 9},
        {"1 +", nullptr, Kind::kSyntaxError, 3},
        {"1+", nullptr, Kind::kSyntaxError, 2},
    };
    for (const CaseInCalculation& c : cases)
        CheckCalculation(c);
}

TEST_F(Calculation, VariablesThatReferToThemselvesFail)
{
    Set("Self", "Self");
    Set("Ping", "Pong + 1");
    Set("Pong", "Ping * 2");
    Set("Twice", "Twice[1], 2");
    CheckCalculation({"Self", nullptr, Kind::kUndefinedVariable, 0});
    CheckCalculation({"1 + Ping", nullptr, Kind::kUndefinedVariable, 4});
    CheckCalculation({"Twice[2]", nullptr, Kind::kUndefinedVariable, 0});

    // A long chain of distinct variables stops at a bounded depth instead of
    // recursing on; a chain within the bound still works, and a long cycle fails
    // like a short one.
    const int bound = CalculationEngine::kMaxVariableNesting;
    const int length = bound + 8;
    for (int i = 0; i < length; ++i)
        Set(QStringLiteral("Chain %1").arg(i).toUtf8().constData(),
            i + 1 < length ? QStringLiteral("Chain %1 + 1").arg(i + 1).toUtf8().constData() : "0");
    CheckCalculation({QStringLiteral("Chain %1").arg(length - bound).toUtf8().constData(),
           QByteArray::number(bound - 1).constData()});
    CheckCalculation({QStringLiteral("Chain %1").arg(length - bound - 1).toUtf8().constData(), nullptr,
           Kind::kUndefinedVariable, 0});
    for (int i = 0; i < length; ++i)
        Set(QStringLiteral("Ring %1").arg(i).toUtf8().constData(),
            QStringLiteral("Ring %1").arg((i + 1) % length).toUtf8().constData());
    CheckCalculation({"Ring 7", nullptr, Kind::kUndefinedVariable, 0});
}

TEST_F(Calculation, ACachedCalculationReadsVariablesAfresh)
{
    Set("Changing", "1");
    CheckCalculation({"Changing * 10", "10"});
    Set("Changing", "2,5");
    CheckCalculation({"Changing * 10", nullptr, Kind::kUndefinedVariable, 0});
    Set("Changing", "3+0");
    CheckCalculation({"Changing * 10", "30"});
    Set("Changing", "");
    CheckCalculation({"Changing * 10", nullptr, Kind::kUndefinedVariable, 0});
}

TEST_F(Calculation, ContextIsReadNeverChanged)
{
    // A value the caller already knows stands for the variable's own; the
    // variable must still exist.
    Set("Given", "1");
    const QVariantMap context{{QStringLiteral("Variable-Given"), QStringLiteral("6")}};
    const QVariantMap before = context;
    EXPECT_EQ(Calculate::Calculate(QStringLiteral("Given * 2"), &context), QStringLiteral("12"));
    EXPECT_EQ(context, before);
}

TEST_F(Calculation, Interface)
{
    CalculateError error;
    EXPECT_EQ(Calculate::Calculate(QStringLiteral("1+1"), &error), QStringLiteral("2"));
    EXPECT_EQ(Calculate::Calculate(QStringLiteral("1,2"), &error), QStringLiteral("1,2"));
    EXPECT_EQ(Calculate::Calculate(QStringLiteral("1+")), QString());
    EXPECT_FALSE(
        Calculate::Calculate(QStringLiteral("1+"), static_cast<CalculateError*>(nullptr)).has_value());

    double value = -1;
    EXPECT_TRUE(Calculate::CalculateValue(QStringLiteral("3"), value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(Calculate::CalculateValue(QStringLiteral("1/3"), value));
    EXPECT_EQ(value, 0.33333333); // read back from its text
    EXPECT_FALSE(Calculate::CalculateValue(QStringLiteral("1,2"), value));
    EXPECT_FALSE(Calculate::CalculateValue(QString(), value));
    EXPECT_FALSE(Calculate::CalculateValue(QStringLiteral("10^400"), value));

    const struct
    {
        std::optional<QString> text;
        std::optional<double> value;
    } texts[] = {
        {QStringLiteral(" 12 "), 12},
        {QStringLiteral("0x1F"), 31},
        {QStringLiteral("−2.5"), -2.5},
        {QStringLiteral("12,"), {}},
        {QStringLiteral("12a"), {}},
        {QStringLiteral("nan"), {}},
        {QString(), {}},
        {std::nullopt, {}},
        {QStringLiteral("1+1"), {}},
    };
    for (const auto& t : texts)
    {
        SCOPED_TRACE(t.text.value_or(QStringLiteral("(none)")).toStdString());
        double read = -1;
        EXPECT_EQ(Calculate::GetValue(t.text, read), t.value.has_value());
        if (t.value)
        {
            EXPECT_EQ(read, *t.value);
        }
    }

    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    EXPECT_TRUE(Calculate::CalculateValuePair(QStringLiteral("1+2, 4"), a, b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(3.0, 4.0));
    EXPECT_FALSE(Calculate::CalculateValuePair(QStringLiteral("1,2,3"), a, b));
    EXPECT_FALSE(Calculate::CalculateValuePair(QStringLiteral("1"), a, b));
    EXPECT_TRUE(Calculate::CalculateValueQuad(QStringLiteral("1,2,3,4"), a, b, c, d));
    EXPECT_EQ(d, 4);
    EXPECT_FALSE(Calculate::CalculateValueQuad(QStringLiteral("1,2,3"), a, b, c, d));

    int32_t count = -1;
    EXPECT_TRUE(Calculate::CalculateValueUpToHex(QStringLiteral("1,2,3"), count, a, b, c, d, e, f));
    EXPECT_EQ(count, 3);
    count = -1;
    EXPECT_FALSE(Calculate::CalculateValueUpToHex(QStringLiteral("1,2,3,4,5,6,7"), count, a, b, c, d, e, f));
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(Calculate::CalculateValueUpToQuad(QStringLiteral("1,2,3,4,5"), count, a, b, c, d));
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(Calculate::CalculateValueUpToQuad(QStringLiteral("9,8"), count, a, b, c, d));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(Calculate::CalculateValueUpToQuad(QStringLiteral("1+"), count, a, b, c, d));
    EXPECT_EQ(count, 1);

    int64_t integer = 0;
    EXPECT_TRUE(Calculate::SimpleIntegerValue(QStringLiteral("-12"), integer));
    EXPECT_EQ(integer, -12);
    EXPECT_TRUE(Calculate::SimpleIntegerValue(QStringLiteral("99999999999999999999"), integer));
    EXPECT_EQ(integer, std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(Calculate::SimpleIntegerValue(QStringLiteral("1+1"), integer));
    EXPECT_FALSE(Calculate::SimpleIntegerValue(QStringLiteral("12.0"), integer));
    EXPECT_FALSE(Calculate::SimpleIntegerValue(QStringLiteral("-"), integer));
}

TEST_F(Calculation, VariableForms)
{
    Set("Product", "3*4");
    Set("Two", "1,2");
    Set("Sized", "10+5,20");
    Set("Frame", "1,2,3,4");
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(Calculate::CalculateVariable(QStringLiteral("Product"), a));
    EXPECT_EQ(a, 12);
    EXPECT_FALSE(Calculate::CalculateVariable(QStringLiteral("Two"), a));
    EXPECT_FALSE(Calculate::CalculateVariable(QStringLiteral("Missing"), a));
    EXPECT_TRUE(Calculate::CalculateVariablePair(QStringLiteral("Sized"), a, b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(15.0, 20.0));
    EXPECT_FALSE(Calculate::CalculateVariablePair(QStringLiteral("Frame"), a, b));
    EXPECT_TRUE(Calculate::CalculateVariableQuad(QStringLiteral("Frame"), a, b, c, d));
    EXPECT_EQ(std::make_pair(c, d), std::make_pair(3.0, 4.0));
}

TEST(CalculationLanguage, DoubleValue)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2.5"},           {3, "3"},
        {100, "100"},           {1.0 / 3, "0.33333333"},
        {-0.000000001, "-0"},   {1e20, "100000000000000000000"},
        {-0.0, "-0"},           {0.0, "0"},
        {-123.456, "-123.456"}, {NAN, "nan"},
        {-NAN, "nan"},          {INFINITY, "inf"},
        {-INFINITY, "-inf"},    {0.999999999, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Calculate::DoubleValue(c.value), S(c.text)) << c.value;
}

TEST(BracketedStringsTest, ArgumentEnds)
{
    const auto& calculation = BracketedStrings::CalculationBrackets();
    const auto& json = BracketedStrings::JSONBrackets();
    const struct
    {
        const char* text;
        qsizetype start;
        const BracketedStrings::BracketSet& brackets;
        const char* argument; // nullptr: not found
    } cases[] = {
        {"(5%)*2%rest", 0, calculation, "(5%)*2"},
        {"(5%*2%rest", 0, calculation, "(5"},
        {"x%%Calculate%(1%)%", 13, calculation, "(1%)"},
        {"[1%2]%", 0, calculation, "[1%2]"},
        {"(1%]%", 0, calculation, "(1"}, // mismatched: the first terminator
        {"{a%b}%", 0, calculation, "{a"},
        {"{a%b}%", 0, json, "{a%b}"},
        {"([{%}])%", 0, json, "([{%}])"},
        {"plain%", 0, calculation, "plain"},
        {"%", 0, calculation, ""},
        {"1+2\n%", 0, calculation, nullptr},
        {"(1\n%)%", 0, calculation, nullptr},
        {"(1%\n)%", 0, calculation, "(1"}, // the line break stops the scan
        {"no terminator", 0, calculation, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const QString text = S(c.text);
        const QVRange range = BracketedStrings::GetBracketedRange(text, c.start, u'%', c.brackets);
        ASSERT_EQ(range.found(), c.argument != nullptr);
        if (c.argument)
        {
            EXPECT_EQ(range.location, c.start);
            EXPECT_EQ(text.mid(range.location, range.length - 1), S(c.argument));
            EXPECT_EQ(text[range.end() - 1], u'%');
        }
    }
    const char16_t pairs[][2] = {{u'(', u')'}, {u'<', u'>'}, {u'[', u']'}, {u'{', u'}'}, {u'«', u'»'}};
    for (const auto& pair : pairs)
        EXPECT_EQ(BracketedStrings::OpenToClosingBracket(QChar(pair[0])), QChar(pair[1]));
}

TEST(FunctionEntryTest, ListFromText)
{
    const auto entries =
        FunctionEntry::FunctionsFromText(QStringLiteral("Math\nSIN(x):sine\n###\nTAN(x):ignored"));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().category(), QStringLiteral("Math"));
    EXPECT_EQ(entries->front().function(), QStringLiteral("SIN(x)"));
    EXPECT_EQ(entries->front().name(), QStringLiteral("sine"));
    EXPECT_EQ(entries->front().justFunction(), QStringLiteral("SIN"));
    EXPECT_EQ(entries->front().wikiURL(), QStringLiteral("https://www.example.com/action/wikilink?function-SIN"));

    const auto uncategorised =
        FunctionEntry::FunctionsFromText(QStringLiteral("\nA(x):a: with colon\n\nHeading\nB:b"));
    ASSERT_TRUE(uncategorised.has_value());
    ASSERT_EQ(uncategorised->size(), 2u);
    EXPECT_EQ((*uncategorised)[0].category(), QString());
    EXPECT_EQ((*uncategorised)[0].name(), QStringLiteral("a: with colon"));
    EXPECT_EQ((*uncategorised)[1].category(), QStringLiteral("Heading"));
    EXPECT_LT((*uncategorised)[0].compareFunction((*uncategorised)[1]), 0);
    EXPECT_LT((*uncategorised)[0].compareCategoryFunction((*uncategorised)[1]),
              0); // ":A" against "Heading:B"

    EXPECT_FALSE(FunctionEntry::FunctionsFromText(QString()).has_value());
    EXPECT_FALSE(FunctionEntry::FunctionsFromText(QStringLiteral("kInsertFunction")).has_value());
    EXPECT_FALSE(FunctionEntry::FunctionsFromText(QStringLiteral("A(x):a\r\nB(x):b")).has_value());
}

TEST(FunctionEntryTest, TheShippedListNamesOnlyFunctions)
{
    const auto entries = FunctionEntry::functions();
    ASSERT_TRUE(entries.has_value());
    EXPECT_GT(entries->size(), 100u);
    for (const FunctionEntry& entry : *entries)
    {
        SCOPED_TRACE(entry.function().toStdString());
        EXPECT_FALSE(entry.category().isEmpty());
        EXPECT_FALSE(entry.name().isEmpty());
        // Every name is reserved by the language: a calculation of it never reads a
        // variable.
        CalculateError error;
        Calculate::Calculate(entry.justFunction(), &error);
        EXPECT_NE(error.type, Kind::kUndefinedVariable);
        EXPECT_NE(error.type, Kind::kUndefinedLocalVariable);
    }
}

} // namespace
