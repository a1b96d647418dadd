// The calculation functions: each argument form with its failures and their positions, the
// calendar conversions in two zones, random bounds, context values, nested calculations, number
// bases, and the functions whose values come from elsewhere.
#include <gtest/gtest.h>

#include <cmath>

#include "DateTestSupport.h"
#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CalculationEngine.h"

namespace
{

using Kind = CalculateErrorType;

struct Case
{
    const char* text;
    const char* result; // nullptr: fails
    Kind kind = Kind::kNone;
    int64_t position = -1;
};

void Check(const Case& c, const QVariantMap* context = nullptr)
{
    SCOPED_TRACE(c.text);
    CalculateError error;
    const std::optional<QString> result = Calculate::Calculate(QString::fromUtf8(c.text), &error, context);
    if (c.result)
    {
        ASSERT_TRUE(result.has_value()) << "error " << int(error.type) << " at " << error.position;
        EXPECT_EQ(*result, QString::fromUtf8(c.result));
        return;
    }
    EXPECT_FALSE(result.has_value()) << result->toStdString();
    EXPECT_EQ(error.type, c.kind);
    if (c.position >= 0)
    {
        EXPECT_EQ(error.position, uint64_t(c.position));
    }
}

class CalculationFunctions : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        // 12 November 2014 11:22:50 UTC.
        mClock->SetAbsoluteTime(MomentUTC(2014, 11, 12, 11, 22, 50));
    }

    TestSupport::ScopedTestClock mClock;
};

TEST_F(CalculationFunctions, MathematicsRoundingAndPairs)
{
    const Case cases[] = {
        {"SIN 0 + COS 0", "1"},
        {"SIN(PI/2)", "1"},
        {"SIN -1 / 2", "-0.42073549"}, // (SIN -1)/2
        {"SIN 2^2", "0.82682181"},
        {"ABS -3 + EXP 0 + LOG 1 + LN 1 + LOG2 8 + LOG10 1000", "10"},
        {"ATAN 1 * 4", "3.14159265"},
        {"ASINH 0 + ACOSH 1 + ATANH 0 + SINH 0 + COSH 0 + TANH 0 + ASIN 0 + ACOS 1 + TAN 0", "1"},
        {"ROUND(1.005, 2)", "1"},
        {"ROUND(2.345, 2)", "2.35"},
        {"ROUND(-2.5)", "-3"},
        {"ROUND(2.5)", "3"},
        {"CEIL(1.21, 1)", "1.3"},
        {"FLOOR(-1.21, 1)", "-1.3"},
        {"TRUNC(-1.99)", "-1"},
        {"ROUND(2.5, 10.0005)", "2.5"},
        {"FLOOR(2.345, 11)", nullptr, Kind::kSyntaxError, 5},
        {"FLOOR(2.345, 1.5)", nullptr, Kind::kSyntaxError, 5},
        {"FLOOR(2.345, -1)", nullptr, Kind::kSyntaxError, 5},
        {"ROUND 2.5", nullptr, Kind::kSyntaxError, 6},
        {"ROUND(1, 2, 3)", nullptr, Kind::kSyntaxError, 10},
        {"ROUND()", nullptr, Kind::kSyntaxError, 6},
        {"ATAN2(1, 1) * 4", "3.14159265"},
        {"MIN(3, 2) + MAX(3, 2)", "5"},
        {"MIN(1)", nullptr, Kind::kSyntaxError, 5},
        {"MAX(1, 2, 3)", nullptr, Kind::kSyntaxError, 8},
        {"SIN", nullptr, Kind::kSyntaxError, 3},
        {"sin 1", nullptr, Kind::kUndefinedVariable, 0}, // lower case is a variable
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(CalculationFunctions, Calendar)
{
    const ScopedTimeZone zone("GMT");
    const Case cases[] = {
        {"TIME(2014,11,12)", "1415750400"},
        {"JD(2014,11,12)", "2456973.5"},
        {"JULIANDATE(2014,11,12)", "2456973.5"},
        {"MJD(2014,11,12)", "56973"},
        {"TIME(2014,11,12,11,22,50)", "1415791370"},
        {"JD(2014,11,12,11,22,50)", "2456973.97418981"},
        {"TIME(2014.9,11.9,12.9)", "1415750400"},
        {"TIME(2014,11)", nullptr, Kind::kSyntaxError, 12},
        {"TIME(2014,11,12,11)", nullptr, Kind::kSyntaxError, 18},
        {"TIME(1,2,3,4,5,6,7)", nullptr, Kind::kSyntaxError, 16},
        {"TIME(2014,11,12", nullptr, Kind::kSyntaxError, 15},
        {"TIME2JD 0 + TIME2MJD 0", "2481174.5"},
        {"JD2MJD 2400000.5 + MJD2JD 0", "2400000.5"},
        {"JD2TIME 2456973.97418981", "1415791370"},
        {"MJD2TIME 56973", "1415750400"},
        {"YEAR(1415791370) * 10000 + MONTH(1415791370) * 100 + DAY(1415791370)", "20141112"},
        {"DOW(1415791370)", "4"},
        {"HOUR 1415791370 * 10000 + MINUTE 1415791370 * 100 + SECOND 1415791370", "112250"},
        // Now is the clock, read once per calculation.
        {"NOW", "1415791370"},
        {"NOW() - NOW + TIME - TIME() + JD - JD()", "0"},
        {"YEAR() * 100 + MONTH", nullptr, Kind::kSyntaxError, 20},
        {"YEAR() * 100 + MONTH()", "201411"},
        {"YEAR", nullptr, Kind::kSyntaxError, 4},
        {"YEAR(1", nullptr, Kind::kSyntaxError, 6},
        {"NOW(1)", nullptr, Kind::kSyntaxError, 4},
        {"GMTOFFSET()", "0"},
        {"TRIGGERTIME", "978307200"}, // nothing executing
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(CalculationFunctions, CalendarInTwoZonesAcrossADaylightSavingChange)
{
    // 14 March 2021 06:30 UTC is 01:30 EST; 07:30 UTC is 03:30 EDT.
    const double before = MomentUTC(2021, 3, 14, 6, 30) + 978307200;
    const struct
    {
        const char* zone;
        const char* hours;  // HOUR before, HOUR an hour later
        const char* offset; // GMTOFFSET at the clock
    } cases[] = {
        {"America/New_York", "1,3", "-18000"},
        {"Asia/Tokyo", "15,16", "32400"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        const QString text = QStringLiteral("HOUR(%1), HOUR(%1 + 3600)").arg(qint64(before));
        EXPECT_EQ(Calculate::Calculate(text), QString::fromUtf8(c.hours));
        EXPECT_EQ(Calculate::Calculate(QStringLiteral("GMTOFFSET")), QString::fromUtf8(c.offset));
        // TIME is always GMT.
        EXPECT_EQ(Calculate::Calculate(QStringLiteral("TIME(2014,11,12)")), QStringLiteral("1415750400"));
    }
}

TEST_F(CalculationFunctions, ClocksReadTheInstalledClock)
{
    const uint64_t micros = Platform::Clock::Get().MediaTime();
    const QString text = Calculate::Calculate(QStringLiteral("MICROS, MICROSECONDS(), MS * 1000, MILLS, "
                                                             "MILLISECONDS, SECONDS * 1000000"));
    const QString m = Calculate::DoubleValue(double(micros));
    const QString ms = Calculate::DoubleValue(double(micros) / 1000);
    EXPECT_EQ(text, QStringList({m, m, m, ms, ms, m}).join(u','));
}

TEST_F(CalculationFunctions, RandomNumbers)
{
    const Case failures[] = {
        {"RAND(0)", nullptr, Kind::kSyntaxError, 4},
        {"RAND(-3)", nullptr, Kind::kSyntaxError, 4},
        {"RAND(0.5)", nullptr, Kind::kSyntaxError, 4},
        {"RAND()", nullptr, Kind::kSyntaxError, 6},
        {"RAND(1, 2, 3)", nullptr, Kind::kSyntaxError, 9},
        {"RANDOM(5, 5)", nullptr, Kind::kSyntaxError, 6},
        {"RANDOM(0)", nullptr, Kind::kSyntaxError, 6},
        {"RAND(1)", "0"},
        {"RAND(3, 3)", "3"},
    };
    for (const Case& c : failures)
        Check(c);
    const struct
    {
        const char* text;
        double low;
        double high; // inclusive
        bool reachesHigh;
    } ranges[] = {
        {"RAND(10)", 0, 9, true},
        {"RAND(20, 10)", 10, 20, true},
        {"RAND(-9223372036854775808, 9223372036854775807)", -9.3e18, 9.3e18, false},
        {"RANDOM()", 0, 1, false},
        {"RANDOM(10, 20)", 10, 20, false},
        {"RANDOM(20, 10)", 10, 20, false},
    };
    for (const auto& r : ranges)
    {
        SCOPED_TRACE(r.text);
        bool high = false;
        for (int i = 0; i < 2000; ++i)
        {
            double value = 0;
            ASSERT_TRUE(Calculate::CalculateValue(QString::fromUtf8(r.text), value));
            ASSERT_GE(value, r.low);
            ASSERT_LE(value, r.high);
            if (!r.reachesHigh)
            {
                ASSERT_LT(value, r.high);
            }
            high = high || value == r.high;
        }
        EXPECT_EQ(high, r.reachesHigh);
    }
}

TEST_F(CalculationFunctions, ContextValues)
{
    const QVariantMap context{{QStringLiteral("COUNT"), 7},
                              {QStringLiteral("LENGTH"), qint64(12)},
                              {QStringLiteral("FONTSIZE"), 12.5}};
    Check({"COUNT + LENGTH() + FONTSIZE", "31.5"}, &context);
    Check({"COUNT + LENGTH + FONTSIZE", "0"});
    const QVariantMap text{{QStringLiteral("COUNT"), QStringLiteral("7")}};
    Check({"COUNT", "0"}, &text);
}

TEST_F(CalculationFunctions, TokenTextArguments)
{
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Two"), QStringLiteral("2"),
                                 QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Loop"),
                                 QStringLiteral("CALCULATE(%Loop%)"), QVVariables::kFromEngineUnitTest));
    const Case cases[] = {
        {"CALCULATE(1+2)", "3"},
        {"CALCULATE((1+2)*3)", "9"},
        {"CALCULATE(%Two% * 2) + 1", "5"},
        {"CALCULATE(1/3) * 3", "0.99999999"},
        {"CALCULATE(1,2)", nullptr, Kind::kSyntaxError, 9},
        {"CALCULATE(1+)", nullptr, Kind::kSyntaxError, 9},
        {"CALCULATE(Missing)", nullptr, Kind::kUndefinedVariable, 9},
        {"CALCULATE(%Loop%)", nullptr, Kind::kSyntaxError, 9},
        {"CALCULATE(1", nullptr, Kind::kSyntaxError, 9},
        {"CALCULATE 1", nullptr, Kind::kSyntaxError, 10},
        {"HEX(ff) + HEX($FF)", "510"},
        {"HEX(0x1F)", "31"},
        {"HEX(0X1F)", nullptr, Kind::kSyntaxError, 3},
        {"HEX(1 F, F_F)", "8191"},
        {"HEX(7FFFFFFFFFFFFFFFFF)", "9223372036854775808"}, // saturated, then a double
        {"BIN(1010_1010)", "170"},
        {"BIN(2)", nullptr, Kind::kSyntaxError, 3},
        {"BIN()", nullptr, Kind::kSyntaxError, 3},
        {"OCT(17)", "15"},
        {"OCT(8)", nullptr, Kind::kSyntaxError, 3},
        {"BIN(%Two%)", nullptr, Kind::kTokenTextError, 3},
        {"BIN(%Variable%B%)", nullptr, Kind::kTokenTextError, 3},
        {"1 + HEX((f))", nullptr, Kind::kSyntaxError, 7},
    };
    for (const Case& c : cases)
        Check(c);
}

// The values that other parts of the system supply. Until they are bound each one fails as a
// value that is not available.
TEST_F(CalculationFunctions, ValuesFromElsewhere)
{
    // The counts of the text filters, over the argument after tokens.
    const Case counts[] = {
        {"CHARACTERS(a, b)", "4"},
        {"WORDS(a b) * 10", "20"},
        {"LINES(a)", "1"},
        {"CHARACTERS(%Space%)", "1"},
    };
    for (const Case& c : counts)
        Check(c);

    // JSONVALUE reads a number, or a calculation, at a JSON path.
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Json"),
                                 QStringLiteral(R"({"x": 2.5, "sum": "1+2", "list": [4, 5], "name": "Ann"})"),
                                 QVVariables::kFromEngineUnitTest));
    const Case json[] = {
        {"JSONVALUE(Json.x) * 2", "5"},
        {"JSONVALUE(Json.sum)", "3"},
        {"JSONVALUE(Json.list[2])", "5"}, // path indexes count from 1
        {"JSONVALUE(Json.name)", nullptr, Kind::kSyntaxError, 9},
        {"JSONVALUE(Json.missing)", nullptr, Kind::kSyntaxError, 9},
    };
    for (const Case& c : json)
        Check(c);

    const Case unavailable[] = {
        {"JSONVALUE(a.b)", nullptr, Kind::kSyntaxError, 9},
        {"JSONVALUE(%Two%)", nullptr, Kind::kTokenTextError, 9},
        {"1 + MOUSEX", nullptr, Kind::kSyntaxError, 4},
        {"IDLE() + 1", nullptr, Kind::kSyntaxError, 0},
        {"MAILFLAG", nullptr, Kind::kSyntaxError, 0},
        {"SCREEN(Main, Left)", nullptr, Kind::kSyntaxError, 0},
        {"2 * PIXEL(Red, 1, 1)", nullptr, Kind::kSyntaxError, 4},
        {"IDLE(1)", nullptr, Kind::kSyntaxError, 5},
    };
    for (const Case& c : unavailable)
        Check(c);

    CalculationEngine::SetWorldValueHook(
        [](SymSpecial function) -> std::optional<double>
        {
            if (function == SymSpecial::SS_Mousex)
                return 42;
            return std::nullopt;
        });
    Check({"MOUSEX() + 1", "43"});
    Check({"MOUSEY", nullptr, Kind::kSyntaxError, 0});
    CalculationEngine::SetWorldValueHook(nullptr);
}

TEST(CalculationFunctionTable, NamesAndMembers)
{
    EXPECT_EQ(CalculationEngine::GetSymSpecial(u"LN"), CalculationEngine::GetSymSpecial(u"LOG"));
    EXPECT_EQ(CalculationEngine::GetSymSpecial(u"MILLISECONDS"), SymSpecial::SS_Ms);
    EXPECT_EQ(CalculationEngine::GetSymSpecial(u"DPI"), SymSpecial::SS_ImageDPI);
    EXPECT_EQ(CalculationEngine::GetSymSpecial(u"SOURCEDPI"), SymSpecial::SS_SourceImageDPI);
    EXPECT_FALSE(CalculationEngine::GetSymSpecial(u"Sin").has_value());
    EXPECT_FALSE(CalculationEngine::GetSymSpecial(u"MOD").has_value());
}

} // namespace
