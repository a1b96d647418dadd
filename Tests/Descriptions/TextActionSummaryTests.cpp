#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Actions/Text/AFilter.h"
#include "Actions/Text/AInsertText.h"
#include "Actions/Text/ASearchRegEx.h"
#include "Actions/Text/ASearchReplace.h"
#include "Actions/Text/ASubstring.h"
#include "Actions/Variables/ASetDictionaryToJSON.h"
#include "Actions/Variables/ASetDictionaryValue.h"
#include "Actions/Variables/ASetVariableToCalculation.h"
#include "Actions/Variables/ASetVariableToText.h"
#include "Actions/Variables/ASetVariablesToJSON.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
struct TextSummaryCase
{
    const char* what;
    std::function<std::unique_ptr<HBaseAction>()> make;
    QString title;
    QString body;
};

template <class Action>
std::unique_ptr<HBaseAction> Build(const std::function<void(Action&)>& settings)
{
    auto action = std::make_unique<Action>();
    settings(*action);
    return action;
}

void CheckSummaries(const std::vector<TextSummaryCase>& cases)
{
    for (const TextSummaryCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto action = c.make();
        const HBaseActionDescription& describer = HBaseActionDescription::For(*action);
        EXPECT_EQ(describer.InternalHTMLTitle(*action).toStdString(), c.title.toStdString());
        EXPECT_EQ(describer.ExtraHTML(*action).toStdString(), c.body.toStdString());
    }
}

TEST(TextActionSummary, VariableAndJSONActionsNameWhatTheyWrite)
{
    CheckSummaries({
        {"append", [] { return Build<ASetVariableToText>([](auto& a) {
             a.SetWhere(kSetVariableToTextAppend);
             a.SetVariableText("Log Lines");
             a.SetText("next");
         }); },
         "Append Text to Variable “Log Lines”", "<div class=\"UserText\">next</div>"},
        {"prepend", [] { return Build<ASetVariableToText>([](auto& a) {
             a.SetWhere(kSetVariableToTextPrepend);
             a.SetVariableText("Log");
             a.SetText("  ");
         }); },
         "Prepend Variable “Log” with Text", ""},
        {"calculation with a format", [] { return Build<ASetVariableToCalculation>([](auto& a) {
             a.SetCalculation("1<2");
             a.SetUseFormat(true);
             a.SetFormat("0.00");
         }); },
         "Set Variable “VarName” to Calculation “1<2”", "<div class=\"UserText\">1&#60;2</div>With format: 0.00<br />\n"},
        {"all keys without a prefix", [] { return Build<ASetVariablesToJSON>([](auto& a) {
             a.SetPrefix("");
             a.SetReplaceAllKeys(true);
             a.SetText("{}");
         }); },
         "Set Variables with Prefix “” to JSON (Compact)", "<div class=\"UserText\">&#123;&#125;</div>"},
        {"all keys with a prefix", [] { return Build<ASetVariablesToJSON>([](auto& a) {
             a.SetPrefix("Web");
             a.SetReplaceAllKeys(true);
             a.SetOutputFormat(QVJSON::kPretty);
             a.SetText("{}");
         }); },
         "Set Variables with Prefix “Web” to JSON (Pretty)",
         "Replacing all keys.<br />\n<div class=\"UserText\">&#123;&#125;</div>"},
        {"dictionary keeps keys", [] { return Build<ASetDictionaryToJSON>([](auto& a) {
             a.SetReplaceAllKeys(false);
             a.SetText("{}");
         }); },
         "Set Dictionary “DictionaryName” to JSON (Compact)", "<div class=\"UserText\">&#123;&#125;</div>"},
        {"dictionary value", [] { return Build<ASetDictionaryValue>([](auto& a) {
             a.SetDictionary("Prices");
             a.SetKey("Tea");
             a.SetValue("3");
         }); },
         "Set Dictionary “Prices” Key “Tea”", "<div class=\"UserText\">3</div>"},
    });
}

TEST(TextActionSummary, SearchesShowTheirTextsAndWhereTheResultGoes)
{
    CheckSummaries({
        {"search and replace into a variable", [] { return Build<ASearchReplace>([](auto& a) {
             a.Source().SetSourceType(ActionTextSourceType::kClipboard);
             a.Destination().SetSourceType(ActionTextSourceType::kVariable);
             a.Destination().SetVariable("Out");
             a.SetSearchType(kSearchReplaceIgnoreCaseString);
             a.SetWhich(kSearchReplaceFirst);
             a.SetSearch("a<b");
             a.SetReplace("c&d");
         }); },
         "Search the system clipboard for Text (Ignoring Case) and Replace the First",
         "<ul class=\"IconList\">\n<li>Search for “a&#60;b”</li>\n<li>Replace with “c&#38;d”</li>\n</ul>\n"
         "Save to variable &#8220;Out&#8221;.<br />\n"},
        {"search and replace in place", [] { return Build<ASearchReplace>([](auto& a) {
             a.Destination().SetSourceType(ActionTextSourceType::kSource);
             a.SetSearchType(kSearchReplaceCaseSensitiveRegEx);
             a.SetSearch("x");
             a.SetReplace("");
         }); },
         "Search the system clipboard Using Regular Expression (Case Sensitive) and Replace All",
         "<ul class=\"IconList\">\n<li>Search for “x”</li>\n<li>Replace with “”</li>\n</ul>\n"},
        // The whole match is capture 0: one group makes two.
        {"two captures and one name", [] { return Build<ASearchRegEx>([](auto& a) {
             a.SetSearch("(\\w+)-\\d");
             a.SetCaptures({"Word"});
         }); },
         "Search the system clipboard Using Regular Expression (Ignoring Case)",
         "Search for “&#40;&#92;w+&#41;&#45;&#92;d”<br />\nAnd capture to:<br />\n<ol class=\"VariableList\" start=\"0\">\n"
         "<li>Word</li>\n<li><em>Ignored</em></li>\n</ol>\n"},
        {"more names than captures", [] { return Build<ASearchRegEx>([](auto& a) {
             a.SetSearch("a<b");
             a.SetCaptures({"Whole", "Extra", "More"});
         }); },
         "Search the system clipboard Using Regular Expression (Ignoring Case)",
         "Search for “a&#60;b”<br />\nAnd capture to:<br />\n<ol class=\"VariableList\" start=\"0\">\n"
         "<li>Whole</li>\n</ol>\n"},
        {"filter into its own source", [] { return Build<AFilter>([](auto& a) {
             a.Destination().SetSourceType(ActionTextSourceType::kSource);
         }); },
         "Filter the system clipboard with Capitalize Words", ""},
        {"substring from to", [] { return Build<ASubstring>([](auto& a) {
             a.SetRangeType(StringRangeType::kFromTo);
             a.SetFirst("3");
             a.SetSecond("N+1");
             a.Destination().SetSourceType(ActionTextSourceType::kSource);
         }); },
         "Get Substring of the system clipboard", "Get the characters from position 3 to position N+1.<br />\n"},
        {"substring deleting the last", [] { return Build<ASubstring>([](auto& a) {
             a.SetRangeType(StringRangeType::kLast);
             a.SetDelete(true);
             a.SetFirst("2");
             a.Destination().SetSourceType(ActionTextSourceType::kVariable);
             a.Destination().SetVariable("Tail");
         }); },
         "Get Substring of the system clipboard", "Delete the last 2 characters.<br />\nSave to variable &#8220;Tail&#8221;.<br />\n"},
        {"insert by typing", [] { return Build<AInsertText>([](auto& a) {
             a.SetAction(kInsertTextDisplayBriefly);
             a.SetPlainText("Hi");
         }); },
         "Display Text Briefly", "<div class=\"UserText\">Hi</div>"},
    });
}

TEST(TextActionSummary, APlainSearchTextIsOfferedForThePatternWarning)
{
    const std::pair<SearchReplaceActionType, std::optional<QStringList>> cases[] = {
        {kSearchReplaceCaseSensitiveString, QStringList{"a.*b"}},
        {kSearchReplaceIgnoreCaseString, QStringList{"a.*b"}},
        {kSearchReplaceCaseSensitiveRegEx, std::nullopt},
        {kSearchReplaceIgnoreCaseRegEx, std::nullopt},
    };
    for (const auto& [kind, offered] : cases)
    {
        ASearchReplace action;
        action.SetSearchType(kind);
        action.SetSearch("a.*b");
        EXPECT_EQ(action.ActionCouldBeRegExStrings(), offered) << int(kind);
    }
}

TEST(TextActionSummary, VariableNamesAreColouredByWhatTheyMayBecome)
{
    struct Case
    {
        const char* name;
        bool valid;
        bool possibly;
    };
    const Case cases[] = {
        {"List[3]", true, true},          {"%Variable%Name%", false, true}, {"Plain Name", true, false},
        {"[3]", false, false},            {"List[", false, false},           {"3 Not Valid", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ASetVariableToText::IsValidVariable(c.name), c.valid) << c.name;
        EXPECT_EQ(ASetVariableToText::PossiblyValidVariable(c.name), c.possibly) << c.name;
    }
}
} // namespace

namespace
{
struct FamilyRow
{
    HActionType type;
    const char* family;
};

const FamilyRow kFamilyRows[] = {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding, Family) \
    {HActionType::Name, #Family},
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};

TEST(TextActionSummary, EveryTypeOfTheseFamiliesSummarisesFromItsDefaults)
{
    // The types whose titles say more than the type's name, even with the defaults.
    const std::set<HActionType> formatted = {
        HActionType::SetVariableToText,  HActionType::SearchReplace,       HActionType::ApplyTextFactory,
        HActionType::SetVariablesToJSON, HActionType::SetJSONValue,        HActionType::SetDictionaryToJSON,
        HActionType::SetDictionaryValue,
    };
    const std::set<std::string> families = {"Variables", "Text", "Clipboard", "MacroControl", "EngineControl"};
    int seen = 0;
    for (const FamilyRow& row : kFamilyRows)
    {
        if (!families.count(row.family))
            continue;
        ++seen;
        auto action = HBaseAction::CreateActionOfType(row.type);
        ASSERT_TRUE(action) << int(row.type);
        SCOPED_TRACE(action->GetActionTitle().toStdString());
        action->UpdateToDefaultValues(true);
        const QString title = HBaseActionDescription::For(*action).InternalHTMLTitle(*action);
        EXPECT_FALSE(title.trimmed().isEmpty());
        if (formatted.count(row.type))
        {
            EXPECT_NE(title, action->GetActionTitle());
        }
        const QString summary = HBaseActionDescription::ActionDisplayHTML(*action);
        EXPECT_TRUE(summary.contains(qvr::encodeHTML(title)) || summary.contains(title)) << summary.toStdString();
    }
    EXPECT_GT(seen, 0);
}
} // namespace

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "FreshVariableStoreTest.h"
#include "Utility/Text/QVRegexExtension.h"

namespace
{
class TextActionPreview : public FreshVariableStoreTest
{
};

TEST_F(TextActionPreview, TheCaptureListPreviewsWithoutExecutingOrRevealing)
{
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Regex Preview Password"),
                                 QStringLiteral("secret 1234"), QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Regex Preview Plain"),
                                 QStringLiteral("id 1234"), QVVariables::kFromEngineUnitTest));
    // A short limit, so the runaway pattern gives up at once.
    const int32_t limit = NSStringRegularExpressions::MatchTimeLimit();
    NSStringRegularExpressions::SetMatchTimeLimit(50);
    struct Case
    {
        const char* what;
        ActionTextSourceType kind;
        QString value;
        QString pattern;
        std::optional<QStringList> results;
    };
    const Case cases[] = {
        {"text with groups", ActionTextSourceType::kText, "abc-7", "(\\w+)-(\\d)", QStringList{"abc-7", "abc", "7"}},
        {"a token computed in the editor", ActionTextSourceType::kText, "n=%Calculate%6*7%", "\\d+", QStringList{"42"}},
        {"a variable", ActionTextSourceType::kVariable, "Regex Preview Plain", "\\d+", QStringList{"1234"}},
        // The preview sees only the concealed value.
        {"a password variable", ActionTextSourceType::kVariable, "Regex Preview Password", "secret", std::nullopt},
        {"a pattern that does not compile", ActionTextSourceType::kText, "abc", "(", std::nullopt},
        // Catastrophic backtracking runs into the time limit and shows nothing.
        {"a runaway pattern", ActionTextSourceType::kText, QString(40, QLatin1Char('a')) + QStringLiteral("!"),
         "(a+)+$", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASearchRegEx action;
        action.Source().SetSourceType(c.kind);
        if (c.kind == ActionTextSourceType::kVariable)
            action.Source().SetVariable(c.value);
        else
            action.Source().SetText(c.value);
        action.SetSearch(c.pattern);
        EXPECT_EQ(action.GetCurrentResults(), c.results);
    }
    NSStringRegularExpressions::SetMatchTimeLimit(limit);
}

} // namespace
