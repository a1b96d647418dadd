// JSON access: paths read and set in variables, the writer and reader, the looks-like-JSON
// automaton, and the conversions between JSON, variables and dictionaries.
#include <gtest/gtest.h>

#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "TestSupport.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/QVJSONChecker.h"

using nlohmann::json;

namespace
{

QString Nested(int depth, const char* inner = "1")
{
    return QString(depth, u'[') + S(inner) + QString(depth, u']');
}

class JSONVariablesTest : public FreshVariableStoreTest
{
protected:
    static void Put(const char* name, const QString& value)
    {
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), S(name), value,
                                     QVVariables::kFromEngineUnitTest));
    }
    static std::optional<QString> Get(const char* name)
    {
        return QVVariables::GetWithPassword(VariableInstanceInformation(), S(name),
                                            QVVariables::AllowNil::Yes);
    }
    static bool SetAt(const QString& path, QVJSON::OutputFormat format, const QString& value)
    {
        return QVJSON::SetValue(path, VariableInstanceInformation(), format, value,
                                QVVariables::kFromEngineUnitTest);
    }
};

struct SetCase
{
    const char* before;
    const char* steps;
    QVJSON::OutputFormat format;
    const char* value;
    const char* after; // nullptr: the set fails and the variable keeps `before`
};

TEST_F(JSONVariablesTest, SetValueWalksCreatesAndPads)
{
    constexpr auto C = QVJSON::kCompact;
    constexpr auto CS = QVJSON::kCompactStrict;
    const std::string thousand = "[" + std::string(999, 'n') + "]";
    const SetCase cases[] = {
        {"[11,12,13,14]", "[2]", C, "A", R"([11,"A",13,14])"},
        {"[11,12,13,14]", "", C, "A", R"("A")"},
        {"[11,12,13,14]", "[7]", C, "17", R"([11,12,13,14,null,null,"17"])"},
        {"[11,12,13,14]", "[7]", CS, "17", "[11,12,13,14,null,null,17]"},
        {"[11,12,13,14]", "[7]", CS, "\"17\"", R"([11,12,13,14,null,null,"17"])"},
        {"11", "[3]", CS, "13", "[null,null,13]"},
        {"11", "[3][3][3]", CS, "13", "[null,null,[null,null,[null,null,13]]]"},
        {R"({"A":"AAA","B":"BBB"})", ".C", C, "CCC", R"({"A":"AAA","B":"BBB","C":"CCC"})"},
        {R"({"A":"AAA","B":"BBB"})", "{C}", C, "CCC", R"({"A":"AAA","B":"BBB","C":"CCC"})"},
        {R"({"A":"AAA","B":"BBB"})", ".A", C, "12", R"({"A":"12","B":"BBB"})"},
        {R"({"A":"AAA","B":"BBB"})", "{A}", C, "12", R"({"A":"12","B":"BBB"})"},
        {R"({"A":"AAA","B":"BBB"})", ".A", CS, "12", R"({"A":12,"B":"BBB"})"},
        {R"({"A":"AAA","B":"BBB"})", "{A}", CS, "12", R"({"A":12,"B":"BBB"})"},
        {"11", ".A.B.C", CS, "12", R"({"A":{"B":{"C":12}}})"},
        {"11", "{A}{B}{C}", CS, "12", R"({"A":{"B":{"C":12}}})"},
        // Edges: the padding limit is the count plus 1000; index 0, negative and fractional
        // indexes fail.
        {"[]", "[1001]", CS, "1", nullptr},
        {"[1,2,3,4]", "[1005]", CS, "9", nullptr},
        {"[1,2,3,4]", "[0]", CS, "9", nullptr},
        {"[1,2,3,4]", "[-1]", CS, "9", nullptr},
        {"[1,2,3,4]", "[1.5]", CS, "9", nullptr},
        {"[1,2,3,4]", "[(1+1)*2] ", CS, "9", "[1,2,3,9]"},
        // A dot step on an array makes an object; a bracket step on an object an array.
        {"[1,2]", ".a", CS, "1", R"({"a":1})"},
        {R"({"a":1})", "[1]", CS, "2", "[2]"},
        // Not JSON: start from an empty array, or an object for a first dot step.
        {"plain text", "[1]", C, "x", R"(["x"])"},
        {"plain text", ".k", C, "x", R"({"k":"x"})"},
        // Malformed steps.
        {"[1]", ".", C, "x", nullptr},
        {"[1]", "{a", C, "x", nullptr},
        {"[1]", "[1", C, "x", nullptr},
        {"[1]", "[1] !", C, "x", nullptr},
        {"[1]", "[1]x", C, "x", nullptr},
        // Deleting: elements move down; a missing member is no change; past the end is refused.
        {"[1,2,3,4]", "[2]", C, "%Delete%", "[1,3,4]"},
        {R"({"a":1,"b":2})", ".a", C, "%Delete%", R"({"b":2})"},
        {R"({"b":2})", ".a", C, "%Delete%", R"({"b":2})"},
        {"[1,2,3,4]", "[7]", C, "%Delete%", nullptr},
        {"[1,2,3,4]", "[5]", C, "%Delete%", nullptr},
    };
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.before) + " " + c.steps + " = " + c.value);
        Put("J", S(c.before));
        EXPECT_EQ(SetAt(QStringLiteral("J") + S(c.steps), c.format, S(c.value)), c.after != nullptr);
        EXPECT_EQ(Get("J"), S(c.after ? c.after : c.before));
    }

    Put("J", QStringLiteral("[]"));
    ASSERT_TRUE(SetAt(QStringLiteral("J[1000]"), CS, QStringLiteral("1")));
    const json padded = json::parse(Get("J")->toStdString());
    ASSERT_EQ(padded.size(), 1000u);
    EXPECT_TRUE(padded[998].is_null());
    EXPECT_EQ(padded[999], 1);

    Put("J", QStringLiteral("[1,2,3,4]"));
    ASSERT_TRUE(SetAt(QStringLiteral("J[1004]"), CS, QStringLiteral("9")));
    EXPECT_EQ(json::parse(Get("J")->toStdString()).size(), 1004u);

    // No steps: "%Delete%" removes the variable; an invalid name writes nothing.
    Put("J", QStringLiteral("[1]"));
    EXPECT_TRUE(SetAt(QStringLiteral("J"), C, QStringLiteral("%Delete%")));
    EXPECT_FALSE(Get("J"));
    EXPECT_FALSE(SetAt(QStringLiteral("9J[1]"), C, QStringLiteral("x")));
    EXPECT_FALSE(QVJSON::SetValue(QStringLiteral("J"), VariableInstanceInformation(), C, std::nullopt,
                                  QVVariables::kFromEngineUnitTest));
}

TEST_F(JSONVariablesTest, SetValueRefusesNestingPastTheLimit)
{
    Put("J", QStringLiteral("[]"));
    QString path = QStringLiteral("J");
    for (int i = 0; i < QVJSON::kMaxNesting; ++i)
        path += QStringLiteral("[1]");
    EXPECT_TRUE(SetAt(path, QVJSON::kCompactStrict, QStringLiteral("1")));
    EXPECT_FALSE(SetAt(path + QStringLiteral("[1]"), QVJSON::kCompactStrict, QStringLiteral("1")));
    // The value itself counts: 512 levels of path holding an array is one level too many.
    EXPECT_FALSE(SetAt(path, QVJSON::kCompactStrict, QStringLiteral("[1]")));
}

TEST_F(JSONVariablesTest, SetValueTellsTheCallerWhenTheWriteIsStored)
{
    Put("J", QStringLiteral("[1]"));
    std::optional<bool> stored;
    ASSERT_TRUE(QVJSON::SetValue(QStringLiteral("J[1]"), VariableInstanceInformation(), QVJSON::kCompact,
                                 QStringLiteral("x"), QVVariables::kFromEngineUnitTest,
                                 [&](bool ok) { stored = ok; }));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored.has_value(); }));
    EXPECT_TRUE(*stored);
}

struct ReadCase
{
    const char* path;
    QVJSON::OutputFormat format;
    const char* result;
};

TEST_F(JSONVariablesTest, ValueReadsByPathInEachFormat)
{
    Put("J", S(R"({"list":[10,"ten",true,null,1.5,{"b":2,"a":1}],"name":"Fred","1":"one","k ey":"spaced"})"));
    Put("Key", QStringLiteral("name"));
    Put("Text", QStringLiteral("not json"));
    constexpr auto C = QVJSON::kCompact;
    constexpr auto CS = QVJSON::kCompactStrict;
    constexpr auto P = QVJSON::kPretty;
    const ReadCase cases[] = {
        {"J.name", C, "Fred"},
        {"J.name", CS, "\"Fred\""},
        {" J . name ", C, "Fred"},
        {"J{%Variable%Key%}", C, "Fred"},
        {"J.list[0]", C, "6"},
        {"J.list[1]", C, "10"},
        {"J.list.2", C, "ten"},
        {"J.list[2]", CS, "\"ten\""},
        {"J.list[3]", C, "true"},
        {"J.list[4]", C, "null"},
        {"J.list[5]", C, "1.5"},
        {"J.list[6].b", C, "2"},
        {"J.list[6] .b", C, "2"},
        {"J.list[6]\n.b", C, "2"},
        {"J.list[6]{a}", C, "1"},
        {"J.list[6]{ a}", C, ""},
        {"J[(2-1)]", C, "one"},
        {"J{k ey}", C, "spaced"},
        {"J.list[1].x", C, ""},
        {"J.list[0].x", C, ""},
        {"J.missing", C, ""},
        {"J.list[x]", C, ""},
        {"J.", C, ""},
        {"J!", C, ""},
        {"Text", C, ""},
        {"Missing.a", C, ""},
        {"9J.a", C, ""},
        {"9J.a", CS, "\"\""},
        {"J.list[1]", P, "10"},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QVJSON::Value(S(c.path), kNo, nullptr, c.format), S(c.result));
    }
    // The caller's calculation context reaches bracket steps.
    Put("Which", QStringLiteral("1"));
    const QVariantMap variables{{QStringLiteral("Variable-Which"), QStringLiteral("2")}};
    EXPECT_EQ(QVJSON::Value(QStringLiteral("J.list[Which]"), kNo, &variables, C), QStringLiteral("ten"));
}

// COUNT is a calculation function that reads the context the path language gives it.
TEST_F(JSONVariablesTest, BracketStepsSeeTheElementCount)
{
    const QVariantMap probe{{QStringLiteral("COUNT"), qint64(3)}};
    if (Calculate::Calculate(QStringLiteral("COUNT"), &probe) != u"3")
        GTEST_SKIP() << "the calculation function COUNT is not available in this build";
    Put("J", S(R"({"list":[10,"ten",{"b":2,"a":1}]})"));
    EXPECT_EQ(QVJSON::Value(QStringLiteral("J.list[COUNT]"), kNo, nullptr, QVJSON::kCompact),
              S(R"({"a":1,"b":2})"));
    EXPECT_EQ(QVJSON::Value(QStringLiteral("J.list[COUNT]"), kNo, nullptr, QVJSON::kPretty),
              S("{\n  \"a\": 1,\n  \"b\": 2\n}"));
    EXPECT_EQ(QVJSON::Value(QStringLiteral("J.list[COUNT+1]"), kNo, nullptr, QVJSON::kCompact), QString());
    EXPECT_EQ(QVJSON::Value(QStringLiteral("J.list[COUNT-1]"), kNo, nullptr, QVJSON::kCompact),
              QStringLiteral("ten"));
    // An object has no elements: COUNT is 0 there.
    Put("J", S(R"({"0":"zero"})"));
    EXPECT_EQ(QVJSON::Value(QStringLiteral("J[COUNT]"), kNo, nullptr, QVJSON::kCompact),
              QStringLiteral("zero"));

    const SetCase cases[] = {
        {"[1,2,3,4]", "[COUNT]", QVJSON::kCompactStrict, "9", "[1,2,3,9]"},
        {"[1,2,3,4]", "[COUNT+1]", QVJSON::kCompactStrict, "9", "[1,2,3,4,9]"},
        {"[1,2,3,4]", "[COUNT+1001]", QVJSON::kCompactStrict, "9", nullptr},
        {"[1,2,3,4]", "[COUNT]", QVJSON::kCompact, "%Delete%", "[1,2,3]"},
    };
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(c.steps);
        Put("J", S(c.before));
        EXPECT_EQ(SetAt(QStringLiteral("J") + S(c.steps), c.format, S(c.value)), c.after != nullptr);
        EXPECT_EQ(Get("J"), S(c.after ? c.after : c.before));
    }
}

TEST(QVJSONPaths, ValueObjectFromObjectWalksStepsOnly)
{
    const json object = json::parse(R"({"a":[1,{"b":"x"}]})");
    EXPECT_EQ(QVJSON::ValueObjectFromObject(object, QStringLiteral("  .a[2].b"), nullptr), json("x"));
    EXPECT_EQ(QVJSON::ValueObjectFromObject(object, QStringLiteral(""), nullptr), object);
    EXPECT_FALSE(QVJSON::ValueObjectFromObject(object, QStringLiteral(".a[3]"), nullptr));
    EXPECT_FALSE(QVJSON::ValueObjectFromObject(object, QString(), nullptr));
}

TEST(QVJSONText, WriterSortsKeysAndFallsBackForScalars)
{
    const json value = json::parse(R"({"b":[1,2],"a":"é\"","c":{}})");
    EXPECT_EQ(qvr::stringWithJSONObject(value, QVJSON::kCompact), S(R"({"a":"é\"","b":[1,2],"c":{}})"));
    EXPECT_EQ(qvr::stringWithJSONObject(value, QVJSON::kPretty),
              S("{\n  \"a\": \"é\\\"\",\n  \"b\": [\n    1,\n    2\n  ],\n  \"c\": {}\n}"));
    EXPECT_EQ(qvr::stringWithJSONObject(json("x"), QVJSON::kPretty), QStringLiteral("\"x\""));
    EXPECT_EQ(qvr::stringWithJSONObject(json(12.5), QVJSON::kPrettyStrict), QStringLiteral("12.5"));
    EXPECT_EQ(qvr::stringWithJSONObject(json(nullptr), QVJSON::kCompact), QStringLiteral("null"));
    // Values JSON cannot express.
    EXPECT_EQ(qvr::stringWithJSONObject(json(std::numeric_limits<double>::infinity()), QVJSON::kCompact),
              QStringLiteral("{}"));
    EXPECT_EQ(qvr::stringWithJSONObject(json::array({1, std::nan("")}), QVJSON::kCompact),
              QStringLiteral("{}"));
    json deep = 1;
    for (int i = 0; i < QVJSON::kMaxNesting + 1; ++i)
        deep = json::array({std::move(deep)});
    EXPECT_EQ(qvr::stringWithJSONObject(deep, QVJSON::kCompact), QStringLiteral("{}"));
}

TEST(QVJSONText, ReaderAcceptsFragmentsAndRefusesDeepNestingInEveryFormat)
{
    EXPECT_EQ(qvr::JSONObject(QStringLiteral("12")), json(12));
    EXPECT_EQ(qvr::JSONObject(QStringLiteral(" \"x\" ")), json("x"));
    EXPECT_EQ(qvr::JSONObject(QStringLiteral("true")), json(true));
    EXPECT_FALSE(qvr::JSONObject(QStringLiteral("")));
    EXPECT_FALSE(qvr::JSONObject(QStringLiteral("[1,")));
    // A NUL byte ends no JSON text early.
    EXPECT_FALSE(qvr::JSONObject(QStringLiteral("[1]") + QChar(0) + QStringLiteral("garbage")));

    EXPECT_TRUE(qvr::JSONObject(Nested(QVJSON::kMaxNesting)));
    const QVResult<json> deep = qvr::JSONObjectWithError(Nested(QVJSON::kMaxNesting + 1));
    ASSERT_FALSE(deep);
    EXPECT_TRUE(deep.error().contains(QStringLiteral("512")));
    // Brackets inside strings are not nesting.
    EXPECT_TRUE(qvr::JSONObject(u'"' + QString(2000, u'[') + u'"'));
    // Every way text becomes a value refuses it: the value rule keeps the text as a string.
    for (QVJSON::OutputFormat format :
         {QVJSON::kCompact, QVJSON::kCompactStrict, QVJSON::kPretty, QVJSON::kPrettyStrict})
        EXPECT_EQ(QVJSON::GetStringAsJSONObject(Nested(600), format), json(Nested(600).toStdString()));
    EXPECT_TRUE(QVJSON::Collection(Nested(600), QVJSON::kKey).isEmpty());
}

TEST(QVJSONText, ValueAndDisplayRules)
{
    struct Case
    {
        const char* text;
        QVJSON::OutputFormat format;
        json value;
    } cases[] = {
        {"12", QVJSON::kCompact, json("12")},
        {"true", QVJSON::kCompact, json("true")},
        {"12", QVJSON::kCompactStrict, json(12)},
        {"true", QVJSON::kPrettyStrict, json(true)},
        {"\"q\"", QVJSON::kCompactStrict, json("q")},
        {"not json", QVJSON::kCompactStrict, json("not json")},
        {"[1, 2]", QVJSON::kCompact, json::array({1, 2})},
        {"[1, 2", QVJSON::kCompact, json("[1, 2")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QVJSON::GetStringAsJSONObject(S(c.text), c.format), c.value);
    }
    EXPECT_FALSE(QVJSON::GetStringAsJSONObject(std::nullopt, QVJSON::kCompact));

    EXPECT_EQ(QVJSON::GetJSONObjectAsString(std::nullopt, QVJSON::kCompactStrict), QString());
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json(false), QVJSON::kCompact), QStringLiteral("false"));
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json(1), QVJSON::kCompact), QStringLiteral("1"));
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json(3.0), QVJSON::kCompact), QStringLiteral("3"));
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json(-0.1), QVJSON::kCompact), QStringLiteral("-0.1"));
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json(uint64_t(18446744073709551615u)), QVJSON::kCompact),
              QStringLiteral("18446744073709551615"));
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json("a\"b"), QVJSON::kCompact), QStringLiteral("a\"b"));
    EXPECT_EQ(QVJSON::GetJSONObjectAsString(json("a\"b"), QVJSON::kCompactStrict),
              QStringLiteral("\"a\\\"b\""));
}

TEST(QVJSONChecker, LooksLikeJSON)
{
    const struct
    {
        const char* text;
        bool yes;
    } cases[] = {
        {"[1]", true},
        {" [1]", false},
        {"[1] ", true},
        {"[1]\n\t", true},
        {"{\"café\":\"crème brûlée\"}", true},
        {"{}", true},
        {"[]", true},
        {"12", false},
        {"\"x\"", false},
        {"", false},
        {"[", false},
        {"[1]x", false},
        {"[1]]", false},
        {"[1}", false},
        {"{\"a\"]", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" : [true, false, null], \"b\" : {\"c\" : -0.5e+3}}", true},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[1e]", false},
        {"[1E5, 0, -0, 2e-3]", true},
        {"[tru]", false},
        {"[nul]", false},
        {"[\"\\u00e9\\n\\/\"]", true},
        {"[\"\\u00g9\"]", false},
        {"[\"\\x\"]", false},
        {"[\"tab\there\"]", false},
        {"[\"\x01\"]", false},
        {"{1:2}", false},
        {"{\"a\":1 \"b\":2}", false},
        {"[1][2]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVJSONChecker::LooksLikeJSON(S(c.text)), c.yes) << c.text;

    // At most 999 arrays and objects open at once.
    EXPECT_TRUE(QVJSONChecker::LooksLikeJSON(Nested(QVJSONChecker::kMaxOpenContainers)));
    EXPECT_FALSE(QVJSONChecker::LooksLikeJSON(Nested(QVJSONChecker::kMaxOpenContainers + 1)));
}

TEST_F(JSONVariablesTest, FromAndToVariables)
{
    Put("PName", QStringLiteral("Fred"));
    Put("PAge", QStringLiteral("12"));
    Put("P List", QStringLiteral("[1,2]"));
    Put("Other", QStringLiteral("x"));
    EXPECT_EQ(QVJSON::FromVariables(kNo, QStringLiteral(" P "), QVJSON::kCompact),
              S(R"({"Age":"12","List":[1,2],"Name":"Fred"})"));
    EXPECT_EQ(QVJSON::FromVariables(kNo, QStringLiteral("P"), QVJSON::kCompactStrict),
              S(R"({"Age":12,"List":[1,2],"Name":"Fred"})"));
    EXPECT_EQ(QVJSON::FromVariables(kNo, QString(), QVJSON::kCompact), QStringLiteral("{}"));
    EXPECT_EQ(QVJSON::FromVariables(kNo, QStringLiteral("p"), QVJSON::kCompact), QStringLiteral("{}"));

    const VariableInstanceInformation scope;
    const QString writer = QVVariables::kFromEngineUnitTest;
    EXPECT_TRUE(QVJSON::ToVariables(QStringLiteral("[\"a\",{\"x\":1}]"), scope, QString(), false,
                                    QVJSON::kCompact, writer));
    EXPECT_EQ(Get("JSON1"), QStringLiteral("a"));
    EXPECT_EQ(Get("JSON2"), QStringLiteral("{\"x\":1}"));

    EXPECT_TRUE(QVJSON::ToVariables(QStringLiteral("{\"b\":\"B\",\"A\":true}"), scope, QStringLiteral("P"),
                                    true, QVJSON::kCompactStrict, writer));
    EXPECT_EQ(Get("PA"), QStringLiteral("true"));
    EXPECT_EQ(Get("Pb"), QStringLiteral("\"B\""));
    // Clearing removed the other variables of the prefix.
    EXPECT_FALSE(Get("PName"));
    EXPECT_EQ(Get("Other"), QStringLiteral("x"));

    EXPECT_FALSE(QVJSON::ToVariables(QStringLiteral("{\"1a\":1,\"-\":2}"), scope, QString(), false,
                                     QVJSON::kCompact, writer));
    EXPECT_TRUE(QVJSON::ToVariables(QStringLiteral("{\"1a\":1,\"ok\":2}"), scope, QString(), false,
                                    QVJSON::kCompact, writer));
    EXPECT_FALSE(
        QVJSON::ToVariables(QStringLiteral("\"text\""), scope, QString(), false, QVJSON::kCompact, writer));
}

TEST(QVJSONDictionaries, FromAndToDictionary)
{
    EXPECT_TRUE(QVJSON::ToDictionary(QStringLiteral("{\"x\":\"1\",\"y\":[1,2],\"z\":\"\"}"),
                                     QStringLiteral("Data"), false, QVJSON::kCompact));
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("Data"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("Data"), QStringLiteral("y")), QStringLiteral("[1,2]"));
    EXPECT_EQ(QVJSON::FromDictionary(QStringLiteral("data"), QVJSON::kCompact), S(R"({"x":"1","y":[1,2]})"));
    EXPECT_EQ(QVJSON::FromDictionary(QStringLiteral("Data"), QVJSON::kCompactStrict),
              S(R"({"x":1,"y":[1,2]})"));
    EXPECT_EQ(QVJSON::FromDictionary(QStringLiteral("9 Data"), QVJSON::kCompact), QStringLiteral("{}"));

    EXPECT_TRUE(QVJSON::ToDictionary(QStringLiteral("[\"p\",\"q\"]"), QStringLiteral("Data"), true,
                                     QVJSON::kCompact));
    EXPECT_EQ(QVDictionary::Keys(QStringLiteral("Data")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(QVJSON::ToDictionary(QStringLiteral("12"), QStringLiteral("Data"), true, QVJSON::kCompact));
    EXPECT_EQ(QVDictionary::Keys(QStringLiteral("Data")).size(), 2);
}

TEST(QVJSONCollection, ItemsByResultType)
{
    const QString array = QStringLiteral("[10,\"a\"]");
    EXPECT_EQ(QVJSON::Collection(array, QVJSON::kKey),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(QVJSON::Collection(array, QVJSON::kStrictKey),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(QVJSON::Collection(array, QVJSON::kJSON),
              (QStringList{S(R"({"key":1,"value":10})"), S(R"({"key":2,"value":"a"})")}));
    const QString object = QStringLiteral("{\"b\":1,\"A\":{\"z\":0}}");
    EXPECT_EQ(QVJSON::Collection(object, QVJSON::kKey),
              (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(QVJSON::Collection(object, QVJSON::kStrictKey), (QStringList{S("\"A\""), S("\"b\"")}));
    EXPECT_EQ(QVJSON::Collection(object, QVJSON::kPrettyJSON).first(),
              S("{\n  \"key\": \"A\",\n  \"value\": {\n    \"z\": 0\n  }\n}"));
    EXPECT_TRUE(QVJSON::Collection(QStringLiteral("\"text\""), QVJSON::kKey).isEmpty());
    EXPECT_TRUE(QVJSON::Collection(QStringLiteral("12"), QVJSON::kKey).isEmpty());
}

TEST(QVJSONOutputFormat, PropertyListForm)
{
    for (QVJSON::OutputFormat format :
         {QVJSON::kCompact, QVJSON::kCompactStrict, QVJSON::kPretty, QVJSON::kPrettyStrict})
    {
        QVariantMap dictionary;
        QVJSON::SaveOutputFormatToDictionary(dictionary, QStringLiteral("Format"), format);
        EXPECT_EQ(dictionary.isEmpty(), format == QVJSON::kCompact);
        EXPECT_EQ(QVJSON::GetOutputFormatFromDictionary(dictionary, QStringLiteral("Format")), format);
    }
    EXPECT_EQ(QVJSON::GetOutputFormatFromDictionary({{QStringLiteral("F"), QStringLiteral("PrettyStrict")}},
                                                    QStringLiteral("F")),
              QVJSON::kPrettyStrict);
    for (const QVariant& stored : {QVariant(QStringLiteral("pretty")), QVariant(qint64(2)), QVariant(true)})
        EXPECT_EQ(QVJSON::GetOutputFormatFromDictionary({{QStringLiteral("F"), stored}}, QStringLiteral("F")),
                  QVJSON::kCompact);
}

} // namespace
