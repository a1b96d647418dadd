// Tokens whose values the system keeps: variables, dictionaries, JSON, calculations in several
// forms, plug-in parameters, macro names and executions.
#include <gtest/gtest.h>

#include <QUuid>

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "FreshVariableStoreTest.h"
#include "TestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/TokenArguments.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

struct CaseInVariableToken
{
    const char* text;
    const char* result;
};

class ValueTokens : public FreshVariableStoreTest
{
protected:
    void TearDown() override
    {
        TokenText::SetExecutionQueryHook(nullptr);
        VariableInstanceInformation::FinishFakeInstance();
        FreshVariableStoreTest::TearDown();
    }
    static void Put(const char* name, const char* value)
    {
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), S(name), S(value),
                                     QVVariables::kFromEngineUnitTest));
    }
    static QString Expand(const QString& text, const QVariantMap* context = nullptr, float* saved = nullptr)
    {
        return TokenText::GetResult(text, {.timeSaved = saved, .context = context});
    }
    static void Check(const CaseInVariableToken* cases, size_t count, const QVariantMap* context = nullptr)
    {
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(cases[i].text);
            EXPECT_EQ(Expand(S(cases[i].text), context).toStdString(), std::string(cases[i].result));
        }
    }
};

TEST_F(ValueTokens, BaseCalculateAndFormat)
{
    const CaseInVariableToken cases[] = {
        {"%Hex4%255%", "00FF"},
        {"%Bin1%5%", "101"},
        {"%Dec0%-7%", "-7"},
        {"%Dec3%-5%", "-005"},
        {"%Oct2%8%", "10"},
        {"%Hex1%2.5%", "3"},
        {"%Hex1%-2.5%", "-3"},
        {"%Hex2%1+%", "00"},
        {"%Hex0%-9223372036854775808%", "-8000000000000000"},
        {"%Hex2%(1,2)%", "00"},
        {"%Hex1001%1%", "%Hex1001%1%"},
        {"%Hex2%1\n%", "%Hex2%1\n%"},
        {"%Calculate%1+2%", "3"},
        {"%Calculate%(50%)*2% and more", "1 and more"},
        {"%Calculate%[1]%", ""},
        {"%Calculate%1+%", ""},
        {"%Calculate%1", "%Calculate%1"},
        {"%CalculateFormat%1234.5%#,##0.00%", "1,234.50"},
        {"%CalculateFormat%2%ordinal%", "2nd"},
        {"%CalculateFormat%0.25%PERCENT%", "25%"},
        {"%CalculateFormat%1/0+%0.0%", "0.0"},
        {"%CalculateFormat%1%%", "%CalculateFormat%1%"},
    };
    Check(cases, std::size(cases));
    EXPECT_EQ(TokenArguments::BaseText(-5, 10, 3), QStringLiteral("-005"));
    EXPECT_EQ(TokenArguments::BaseText(1e300, 2, 0), QString(63, u'1'));
}

TEST_F(ValueTokens, Variables)
{
    Put("My Var", "a,b,c");
    Put("Colours", "red|green");
    const CaseInVariableToken cases[] = {
        {"%Variable%My Var%", "a,b,c"},
        {"%Variable% My Var %", "a,b,c"},
        {"%Variable%My Var[2]%", "b"},
        {"%Variable%My Var[0]%", "3"},
        {"%Variable%Colours[2]|%", "green"},
        {"%Variable%Missing%", ""},
        {"%Variable%9Lives%", "%Variable%9Lives%"},
        {"%Variable%My Var", "%Variable%My Var"},
        {"%Variable%My Var[x]%", "%Variable%My Var[x]%"},
    };
    Check(cases, std::size(cases));
    float saved = 0;
    Expand(QStringLiteral("%Variable%My Var%"), nullptr, &saved);
    EXPECT_EQ(saved, 6);
}

TEST_F(ValueTokens, Dictionaries)
{
    QVDictionary::SetValue(QStringLiteral("Prefs"), QStringLiteral("Colour"), QStringLiteral("blue"));
    QVDictionary::SetValue(QStringLiteral("Prefs"), QStringLiteral(" Spaced"), QStringLiteral("kept"));
    QVDictionary::SetValue(QStringLiteral("Prefs"), QStringLiteral("Spaced"), QStringLiteral("trimmed"));
    Put("Which", "Colour");
    const CaseInVariableToken cases[] = {
        {"%Dictionary[Prefs,Colour]%", "blue"},
        {"%Dictionary[Prefs, Colour]%", "blue"},
        {"%Dictionary[Prefs, Spaced]%", "kept"},
        {"%Dictionary[Prefs,Spaced]%", "trimmed"},
        {"%Dictionary[ prefs ,colour]%", "blue"},
        {"%Dictionary(Prefs,Colour)%", "blue"},
        {"%Dictionary{Prefs,Colour}%", "blue"},
        {"%Dictionary<Prefs,Colour>%", "blue"},
        {"%Dictionary«Prefs,Colour»%", "blue"},
        {"%Dictionary%Prefs,Colour%", "blue"},
        {"%Dictionary[Prefs,%Variable%Which%]%", "blue"},
        {"%Dictionary[Prefs,a]b]%", ""},
        {"%Dictionary[Prefs,Missing]%", ""},
        {"%Dictionary[Prefs,]%", "%Dictionary[Prefs,]%"},
        {"%Dictionary[Prefs]%", "%Dictionary[Prefs]%"},
        {"%Dictionary[9Prefs,Colour]%", "%Dictionary[9Prefs,Colour]%"},
        {"%Dictionary[Prefs,Colour]", "%Dictionary[Prefs,Colour]"},
        {"%Dictionary(Prefs,Colour]%", "%Dictionary(Prefs,Colour]%"},
    };
    Check(cases, std::size(cases));
    // The inner text is expanded without backslash escapes.
    QVDictionary::SetValue(QStringLiteral("Prefs"), QStringLiteral("a\\tb"), QStringLiteral("raw"));
    EXPECT_EQ(Expand(S("%Dictionary[Prefs,a\\tb]%")), QStringLiteral("raw"));
    float saved = 0;
    Expand(QStringLiteral("%Dictionary[Prefs,%Variable%Which%]%"), nullptr, &saved);
    EXPECT_EQ(saved, 5 + 1 + (5 + 1));
}

TEST_F(ValueTokens, JSON)
{
    Put("J", R"({"list":[1,{"b":"x"}],"s":"text"})");
    Put("PA", "1");
    Put("PB", "two");
    QVDictionary::SetValue(QStringLiteral("Dict"), QStringLiteral("k"), QStringLiteral("[1]"));
    const CaseInVariableToken cases[] = {
        {"%JSONValue%J.list[2].b%", "x"},
        {"%JSONValueStrict%J.s%", "\"text\""},
        {"%JSONValue%J{s}%", "text"},
        {"%JSONValue%J.list%", "[1,{\"b\":\"x\"}]"},
        {"%JSONValuePretty%J.list[2]%", "{\n  \"b\": \"x\"\n}"},
        {"%JSONValueStrictPretty%J.s%", "\"text\""},
        {"%JSONFromVariables%P%", R"({"A":"1","B":"two"})"},
        {"%JSONFromVariablesStrict%P%", R"({"A":1,"B":"two"})"},
        {"%JSONFromDictionary%Dict%", R"({"k":[1]})"},
        {"%JSONFromDictionary%9Dict%", "{}"},
        {"%JSONValueWrong%x.y%", "%JSONValueWrong%x.y%"},
        {"%JSONValue%J.list[2", "%JSONValue%J.list[2"},
    };
    Check(cases, std::size(cases));

    QVPreferences::SetBoolean(QVPreferences::kDefaultToJSONPrettyID, true);
    EXPECT_EQ(Expand(S("%JSONValue%J.list[2]%")), S("{\n  \"b\": \"x\"\n}"));
    EXPECT_EQ(Expand(S("%JSONValueCompact%J.list[2]%")), S("{\"b\":\"x\"}"));
    EXPECT_EQ(Expand(S("%JSONValueCompactStrict%J.list[2]%")), S("{\"b\":\"x\"}"));
    QVPreferences::SetBoolean(QVPreferences::kDefaultToJSONPrettyID, false);
    EXPECT_EQ(Expand(S("%JSONValue%J.list[2]%")), S("{\"b\":\"x\"}"));
}

TEST_F(ValueTokens, ParametersAndExecutions)
{
    const QVariantMap context{
        {QStringLiteral("Parameters"), QVariantMap{{QStringLiteral("Name"), QStringLiteral("Value")},
                                                   {QStringLiteral("Number"), qint64(3)}}}};
    const CaseInVariableToken parameters[] = {
        {"%Param%Name%", "Value"},
        {"%Param%Other%", ""},
        {"%Param%Number%", ""},
        {"%Param%%", "%Param%"},
    };
    Check(parameters, std::size(parameters), &context);
    float saved = 0;
    Expand(QStringLiteral("%Param%Name%"), &context, &saved);
    EXPECT_EQ(saved, 5 + 10);

    // Nothing executes and the macro domain is empty.
    EXPECT_EQ(Expand(S("%MacroNameForUUID%ABC%")), QStringLiteral("Not Found"));
    EXPECT_EQ(Expand(S("%ExecutingInstanceName%THIS%")), QStringLiteral("Not Found"));
    EXPECT_EQ(Expand(S("%AccessedVariables%")), qvr::localized(QStringLiteral("kAvailableFromMacroOnly")));
    EXPECT_NE(qvr::localized(QStringLiteral("kAvailableFromMacroOnly")),
              QStringLiteral("kAvailableFromMacroOnly"));

    std::vector<std::pair<QString, QString>> asked;
    TokenText::SetExecutionQueryHook(
        [&](const QString& name, const QString& argument) -> std::optional<QString>
        {
            asked.emplace_back(name, argument);
            if (name == u"ExecutingInstances")
                return QStringLiteral("A:B,C:D");
            return argument == u"KNOWN" ? std::optional<QString>(QStringLiteral("Macro Name")) : std::nullopt;
        });
    const VariableInstanceInformation instance(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(instance);
    ASSERT_TRUE(QVVariables::Set(instance, QStringLiteral("Instance Id"), QStringLiteral("KNOWN"),
                                 QVVariables::kFromEngineUnitTest));
    const CaseInVariableToken executions[] = {
        {"%MacroNameForUUID%KNOWN%", "Macro Name"},
        {"%MacroNameForUUID%other%", "Not Found"},
        {"%ExecutingInstanceName%Instance Id%", "Macro Name"},
        {"%ExecutingInstanceName%%", "Not Found"},
        {"%ExecutingInstanceName%THIS%", "Not Found"},
        {"%ExecutingInstances%", "A:B,C:D"},
        {"%ExecutingInstanceName%THIS", "%ExecutingInstanceName%THIS"},
    };
    Check(executions, std::size(executions));
    ASSERT_GE(asked.size(), 5u);
    EXPECT_EQ(asked[3], std::make_pair(QStringLiteral("ExecutingInstanceName"), instance.Export()));
    EXPECT_EQ(asked[4], std::make_pair(QStringLiteral("ExecutingInstanceName"), instance.Export()));

    // The variables this execution touched, oldest first.
    Put("First", "1");
    Expand(QStringLiteral("%Variable%First%%Variable%Second%"));
    const QString accessed = Expand(QStringLiteral("%AccessedVariables%"));
    EXPECT_EQ(accessed, QStringLiteral("Instance Id,First,Second"));
}

} // namespace
