// The JSON and dictionary actions: JSON spread into variables and dictionaries, one value set
// inside a variable's JSON, one dictionary key set, and their six failures.
#include "VariableActionFixture.h"

#include "Actions/Variables/ASetJSONValue.h"
#include "Utility/Tokens/QVJSON.h"

namespace JSONActionTests
{
QVariantMap ToVariables(const QString& prefix, const QString& json, QVariantMap more = {})
{
    more.insert({{"MacroActionType", "SetVariablesToJSON"}, {"Prefix", prefix}, {"Text", json}});
    return more;
}

QVariantMap ToDictionary(const QString& dictionary, const QString& json, QVariantMap more = {})
{
    more.insert({{"MacroActionType", "SetDictionaryToJSON"}, {"Dictionary", dictionary}, {"Text", json}});
    return more;
}

QVariantMap JSONValue(const QString& target, const QString& value)
{
    return {{"MacroActionType", "SetJSONValue"}, {"Target", target}, {"Text", value}};
}

QVariantMap DictionaryValue(const QString& dictionary, const QString& key, const QString& value)
{
    return {{"MacroActionType", "SetDictionaryValue"},
            {"Dictionary", dictionary},
            {"Key", key},
            {"Value", value}};
}

class JSONActions : public VariableActionFixture
{
protected:
    static QString Key(const QString& dictionary, const QString& key)
    {
        return QVDictionary::Value(dictionary, key).value_or(QStringLiteral("(none)"));
    }
};

TEST_F(JSONActions, SetVariablesToJSONSpreadsObjectsAndArrays)
{
    EXPECT_FALSE(RunAction(ToVariables("JSON", R"({"b": 2, "A": "one"})")));
    EXPECT_EQ(Get("JSONA"), "one");
    EXPECT_EQ(Get("JSONb"), "2");

    EXPECT_FALSE(RunAction(ToVariables("", R"(["x", true, null])")));
    EXPECT_EQ(Get("JSON1"), "x");
    EXPECT_EQ(Get("JSON2"), "true");
    EXPECT_EQ(Get("JSON3"), "null");

    // Nested values are JSON text in the output format; strict formats quote text values too.
    const QString nested = R"({"n": {"z": 1, "a": [1, 2]}, "s": "t"})";
    struct Case
    {
        const char* format;
        const char* n;
        const char* s;
    };
    const Case cases[] = {
        {"Compact", R"({"a":[1,2],"z":1})", "t"},
        {"CompactStrict", R"({"a":[1,2],"z":1})", R"("t")"},
        {"Pretty", nullptr, "t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_FALSE(RunAction(ToVariables("Nest", nested, {{"OutputFormat", c.format}})));
        if (c.n)
            EXPECT_EQ(Get("Nestn"), c.n);
        else
            EXPECT_EQ(*qvr::JSONObject(Get("Nestn")), *qvr::JSONObject(R"({"a":[1,2],"z":1})"));
        EXPECT_EQ(Get("Nestn").contains(u'\n'), c.n == nullptr);
        EXPECT_EQ(Get("Nests"), c.s);
    }
}

TEST_F(JSONActions, ReplaceAllClearsThePrefixFirstOnlyWhenThereIsOne)
{
    Put("PersonOld", "gone soon");
    Put("Personal", "also begins with the prefix");
    Put("JSONKeep", "kept");
    EXPECT_FALSE(RunAction(ToVariables("Person", R"({"Name": "Ann"})", {{"ReplaceAllKeys", true}})));
    EXPECT_EQ(Get("PersonName"), "Ann");
    EXPECT_EQ(Get("PersonOld"), "");
    EXPECT_EQ(Get("Personal"), "");

    EXPECT_FALSE(RunAction(ToVariables("", R"([1])", {{"ReplaceAllKeys", true}})));
    EXPECT_EQ(Get("JSON1"), "1");
    EXPECT_EQ(Get("JSONKeep"), "kept");

    // Without replace-all the entries are only added.
    EXPECT_FALSE(RunAction(ToVariables("Person", R"({"Age": 30})")));
    EXPECT_EQ(Get("PersonName"), "Ann");
}

TEST_F(JSONActions, SetDictionaryToJSONReplacesByDefaultAndMergesWhenAsked)
{
    ASSERT_TRUE(QVDictionary::SetValue("Colours", "Old", "grey"));
    EXPECT_FALSE(RunAction(ToDictionary("Colours", R"({"Red": "#F00", "Deep": {"b": 1}})")));
    EXPECT_EQ(Key("Colours", "Old"), "(none)");
    EXPECT_EQ(Key("Colours", "Red"), "#F00");
    EXPECT_EQ(Key("Colours", "Deep"), R"({"b":1})");

    EXPECT_FALSE(RunAction(ToDictionary("Colours", R"(["first"])", {{"ReplaceAllKeys", false}})));
    EXPECT_EQ(Key("Colours", "Red"), "#F00");
    EXPECT_EQ(Key("Colours", "1"), "first");
}

TEST_F(JSONActions, SetJSONValueBuildsPathsAndDeletes)
{
    EXPECT_FALSE(RunAction(JSONValue("Doc.person{name}[2]", "Ann")));
    EXPECT_EQ(QVJSON::Value("Doc.person{name}[2]", kNo, nullptr, QVJSON::kCompact), "Ann");

    // Text that looks like JSON goes in as JSON.
    EXPECT_FALSE(RunAction(JSONValue("Doc.list", R"([1, {"k": "v"}])")));
    EXPECT_EQ(QVJSON::Value("Doc.list[2].k", kNo, nullptr, QVJSON::kCompact), "v");

    EXPECT_FALSE(RunAction(JSONValue("Doc", "%Delete%")));
    EXPECT_EQ(Get("Doc"), "");
}

TEST_F(JSONActions, SetDictionaryValueSetsAndDeletesKeys)
{
    Put("Which", "Mood");
    EXPECT_FALSE(RunAction(DictionaryValue("Moods", "%Variable%Which%", "calm")));
    EXPECT_EQ(Key("Moods", "Mood"), "calm");
    EXPECT_FALSE(RunAction(DictionaryValue("Moods", "Mood", "")));
    EXPECT_EQ(Key("Moods", "Mood"), "(none)");
}

TEST_F(JSONActions, EachFailureChangesNothingAndSaysWhy)
{
    Put("Keep", "kept");
    Put("Mail PW", "42");
    ASSERT_TRUE(QVDictionary::SetValue("Colours", "Old", "grey"));
    struct Case
    {
        QVariantMap action;
        const char* failure;
    };
    const Case cases[] = {
        {ToVariables("JSON", "42"), "Set Variables to JSON failed with JSON “42”"},
        {ToVariables("JSON", R"("text")"), "Set Variables to JSON failed with JSON “\"text\"”"},
        {ToVariables("JSON", R"({"not a name!": 1})"),
         "Set Variables to JSON failed with JSON “{\"not a name!\": 1}”"},
        {ToVariables("2 Keep", "{}", {{"ReplaceAllKeys", true}}),
         "Set Variables to JSON failed with prefix “2 Keep” (from “2 Keep”)"},
        {ToDictionary("1st", "{}"), "Set Dictionary to JSON failed with dictionary “1st” (from “1st”)"},
        {ToDictionary("Colours", "[1"), "Set Dictionary to JSON failed with JSON “[1”"},
        {JSONValue("2Keep", "1"), "Set JSON Value “2Keep” to JSON “1”"},
        // A password in the text is concealed in the message.
        {ToVariables("JSON", "%Variable%Mail PW%"), "Set Variables to JSON failed with JSON “Password”"},
        {JSONValue("2Keep", "%Variable%Mail PW%"), "Set JSON Value “2Keep” to JSON “Password”"},
        {DictionaryValue("_x", "k", "v"), "Set Dictionary Value failed to set dictionary “_x” (from “_x”)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failure);
        EXPECT_EQ(RunAction(c.action).value_or(QStringLiteral("no failure")), QString::fromUtf8(c.failure));
        EXPECT_EQ(Get("Keep"), "kept");
        EXPECT_EQ(Key("Colours", "Old"), "grey");
    }
}

// The action's own description and the editor's title each have a text of their own.
TEST(JSONValueDescription, NamesTheTargetAndTheText)
{
    ASetJSONValue action;
    action.SetTarget(QStringLiteral("Order.total"));
    action.SetText(QStringLiteral("42"));
    EXPECT_EQ(action.GetActionDescriptionString(), QStringLiteral("Set JSON Value “Order.total” to “42”"));
}

} // namespace JSONActionTests
