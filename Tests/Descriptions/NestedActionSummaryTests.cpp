#include <gtest/gtest.h>

#include <algorithm>

#include <QJsonDocument>
#include <QRegularExpression>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HBaseAction.h"
#include "Conditions/CConditionList.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/HBaseModelDescriptions.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
std::unique_ptr<HBaseAction> FromJSON(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << json;
    auto action = HBaseAction::CreateFromPropertyList(document.toVariant());
    EXPECT_TRUE(action) << json;
    return action;
}

// The body with each nested action's own summary written as "[its title]" and every inline
// image as IMG, so a case reads as the structure it checks; the nested summaries have their own
// tests.
QString Readable(const HBaseAction& action, QString html)
{
    std::vector<std::pair<QString, QString>> nested;
    action.DoForEverySubAction([&](HBaseAction& sub) {
        nested.emplace_back(HBaseActionDescription::ActionDisplayHTML(sub),
                            QStringLiteral("[%1]").arg(HBaseActionDescription::GetActionHTMLDescriptionString(sub)));
    });
    // An outer summary holds its inner ones: replace the longest first.
    std::sort(nested.begin(), nested.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [summary, name] : nested)
        html.replace(summary, name);
    static const QRegularExpression image(QStringLiteral("src=\"data[^\"]*\""));
    html.replace(image, QStringLiteral("src=IMG"));
    return html;
}

const char* const kComment = R"({"MacroActionType": "Comment", "Title": "%1", "Text": ""})";

QByteArray Comment(const char* title)
{
    return QString::fromLatin1(kComment).arg(QLatin1String(title)).toUtf8();
}

struct SummaryCase
{
    const char* what;
    QByteArray settings;
    const char* title;
    QString body;
};

#define CONDITION_ROW                                                                                        \
    "<li><img src=IMG alt=\"Condition icon\" width=\"16\" height=\"16\" /><span class=\"IconTitle\">The "          \
    "calculation 2 &#62; 1 is true</span></li>\n"
#define COLLECTION_ROW                                                                                       \
    "<li><img src=IMG alt=\"collection icon\" width=\"16\" height=\"16\" /><span class=\"IconTitle\">The numbers " \
    "from 1 up to 3</span></li>\n"
#define EXECUTE "<h3>Execute the Following Actions:</h3>\n"
#define ITEMS_ONE "<ul class=\"IconList\">\n<li>[Comment: One]</li>\n</ul>\n"

const QByteArray kCalculation =
    R"({"ConditionList": [{"ConditionType": "Calculation", "Text": "2 > 1"}], "ConditionListMatch": "All"})";
const QByteArray kNoConditions = R"({"ConditionList": [], "ConditionListMatch": "All"})";

QByteArray Join(std::initializer_list<QByteArray> parts)
{
    QByteArrayList list(parts);
    return list.join(", ");
}

std::vector<SummaryCase> Cases()
{
    const QByteArray one = Comment("One"), two = Comment("Two"), three = Comment("Three");
    const QByteArray range = R"({"CollectionType": "Range", "StartExpression": "1", "EndExpression": "3"})";
    auto collections = [&](int count) {
        QByteArrayList list;
        for (int i = 0; i < count; ++i)
            list << range;
        return "{\"CollectionList\": [" + list.join(", ") + "]}";
    };
    return {
        {"If with one condition and three then-actions",
         R"({"MacroActionType": "IfThenElse", "Conditions": )" + kCalculation + R"(, "ThenActions": [)" +
             Join({one, two, three}) + R"(], "ElseActions": []})",
         "If all of the following are true",
         "<ul class=\"IconList\">\n" CONDITION_ROW "</ul>\n" EXECUTE
         "<ul class=\"IconList\">\n<li>[Comment: One]</li>\n<li>[Comment: Two]</li>\n<li>[Comment: Three]</li>\n</ul>\n"},
        {"If without conditions",
         R"({"MacroActionType": "IfThenElse", "Conditions": )" + kNoConditions + R"(, "ThenActions": [)" + one +
             R"(], "ElseActions": [)" + two + "]}",
         "If Then Else (no conditions)", ""},
        {"If with an else list",
         R"({"MacroActionType": "IfThenElse", "Conditions": )" + kCalculation + R"(, "ThenActions": [], "ElseActions": [)" +
             two + "]}",
         "If all of the following are true",
         "<ul class=\"IconList\">\n" CONDITION_ROW "</ul>\n<h3>Do nothing.</h3>\n"
         "<h3>Otherwise, Execute the Following Actions:</h3>\n<ul class=\"IconList\">\n<li>[Comment: Two]</li>\n</ul>\n"},
        {"While", R"({"MacroActionType": "While", "Conditions": )" + kCalculation + R"(, "Actions": [)" + one + "]}",
         "While all of the following are true",
         "<ul class=\"IconList\">\n" CONDITION_ROW "<li>" EXECUTE ITEMS_ONE "</li>\n</ul>\n"},
        {"While without conditions",
         R"({"MacroActionType": "While", "Conditions": )" + kNoConditions + R"(, "Actions": [)" + one + "]}",
         "While With No Conditions Will Do Nothing", ""},
        {"Until", R"({"MacroActionType": "Until", "Conditions": )" + kCalculation + R"(, "Actions": [)" + one + "]}",
         "Execute the Following Actions",
         ITEMS_ONE "<ul class=\"IconList\">\n<li><h3>Until all of the following are true</h3>\n<ul class=\"IconList\">\n" CONDITION_ROW
         "</ul>\n</li>\n</ul>\n"},
        {"Until without conditions",
         R"({"MacroActionType": "Until", "Conditions": )" + kNoConditions + R"(, "Actions": [)" + one + "]}",
         "Until With No Conditions Will Execute the Following Actions Once", ITEMS_ONE},
        {"Until with nothing", R"({"MacroActionType": "Until", "Conditions": )" + kNoConditions + R"(, "Actions": []})",
         "Until With No Actions and No Conditions Will Do Nothing", ""},
        {"Repeat", R"({"MacroActionType": "Repeat", "CountExpression": "4", "Actions": [)" + one + "]}",
         "Repeat the Following Actions 4 Times", ITEMS_ONE},
        {"Repeat with nothing", R"({"MacroActionType": "Repeat", "CountExpression": "4", "Actions": []})",
         "Repeat With No Actions Will Do Nothing", ""},
        {"For with no collections",
         R"({"MacroActionType": "For", "Variable": "Item", "Collections": )" + collections(0) + R"(, "Actions": [)" +
             one + "]}",
         "For Each With No Collections Will Do Nothing", ""},
        {"For with one collection",
         R"({"MacroActionType": "For", "Variable": "Item", "Collections": )" + collections(1) + R"(, "Actions": [)" +
             one + "]}",
         "For Each Item in the Collection",
         "<ul class=\"IconList\">\n" COLLECTION_ROW "</ul>\n" EXECUTE ITEMS_ONE},
        {"For with five collections",
         R"({"MacroActionType": "For", "Variable": "Item", "Collections": )" + collections(5) + R"(, "Actions": []})",
         "For Each Item in the Collections",
         "<ul class=\"IconList\">\n" COLLECTION_ROW COLLECTION_ROW COLLECTION_ROW COLLECTION_ROW COLLECTION_ROW
         "</ul>\n<h3>Do nothing.</h3>\n"},
        {"Group", R"({"MacroActionType": "Group", "Actions": [)" + Join({one, two}) + "]}",
         "Execute the Following Actions",
         "<ul class=\"IconList\">\n<li>[Comment: One]</li>\n<li>[Comment: Two]</li>\n</ul>\n"},
        {"Group with nothing", R"({"MacroActionType": "Group", "Actions": []})", "Execute Nothing", ""},
        {"Try with an empty try list and a catch list",
         R"({"MacroActionType": "TryCatch", "TryActions": [], "CatchActions": [)" + one + "]}",
         "Try Executing the Following Actions",
         "<h3>Do nothing.</h3>\n<h3>If Any Actions are Aborted, Execute the Following Actions:</h3>\n" ITEMS_ONE},
        {"Switch cases",
         R"({"MacroActionType": "Switch", "Source": "Text", "Text": "apple pie", "CaseEntries": [)"
         R"({"ConditionType": "Contains", "TestValue": "apple", "Actions": [)" +
             one + R"(]}, {"ConditionType": "Otherwise", "TestValue": "", "Actions": []}]})",
         "Switch on text \u201capple pie\u201d",
         "<h3>If text contains &#8220;apple&#8221;, Execute the Following Actions:</h3>\n" ITEMS_ONE
         "<h3>Otherwise, Do Nothing.</h3>\n"},
        {"Pause Until", R"({"MacroActionType": "PauseUntil", "Conditions": )" + kCalculation + "}",
         "Pause Until all of the following are true", "<ul class=\"IconList\">\n" CONDITION_ROW "</ul>\n"},
        {"Pause Until without conditions", R"({"MacroActionType": "PauseUntil", "Conditions": )" + kNoConditions + "}",
         "Pause Until With No Conditions Will Do Nothing", ""},
        {"Assert", R"({"MacroActionType": "Assert", "Conditions": )" + kCalculation + "}",
         "Assert all of the following are true", "<ul class=\"IconList\">\n" CONDITION_ROW "</ul>\n"},
        {"Assert without conditions", R"({"MacroActionType": "Assert", "Conditions": )" + kNoConditions + "}",
         "Assert With No Conditions Will Do Nothing", ""},
    };
}

TEST(NestedActionSummary, SavedSettingsGiveTheTitleAndBody)
{
    for (const SummaryCase& c : Cases())
    {
        SCOPED_TRACE(c.what);
        const auto action = FromJSON(c.settings.constData());
        if (!action)
            continue;
        const QString title = HBaseActionDescription::GetActionHTMLDescriptionString(*action);
        const QString body = Readable(*action, HBaseActionDescription::GetActionExtraHTML(*action));
        EXPECT_EQ(title.toStdString(), c.title);
        EXPECT_EQ(body.toStdString(), c.body.toStdString());
    }
}
} // namespace
