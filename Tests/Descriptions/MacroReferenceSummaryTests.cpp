#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

#include "Actions/Clipboard/APasteByName.h"
#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/EngineControl/ASendMessageToEditor.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/MacroControl/AQuickMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Macros/MMacroGroup.h"

namespace
{
QVariant ReferenceJSON(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << json.data();
    return document.toVariant();
}

std::unique_ptr<HBaseAction> ReferenceAction(const QByteArray& json)
{
    auto action = HBaseAction::CreateFromPropertyList(ReferenceJSON(json));
    EXPECT_TRUE(action) << json.data();
    return action;
}

std::string ReferenceReadable(QString html)
{
    static const QRegularExpression image(QStringLiteral("src=\"data[^\"]*\""));
    html.replace(image, QStringLiteral("src=IMG"));
    return html.toStdString();
}

// Two subroutines (one returning a value, one not) and a plain macro, for the actions to name.
class MacroReferences : public ::testing::Test
{
protected:
    MMacroGroup group{ReferenceJSON(R"({"Name": "Library", "UID": "5AB00000-0000-4000-8000-000000000001", "Macros": [
        {"Name": "Add", "UID": "5AB00000-0000-4000-8000-0000000000A1", "Actions": [],
         "Triggers": [{"MacroTriggerType": "Subroutine", "Parameters": ["Local First", "Local__Second"], "ReturnsValue": true}]},
        {"Name": "Log", "UID": "5AB00000-0000-4000-8000-0000000000A2", "Actions": [],
         "Triggers": [{"MacroTriggerType": "Subroutine", "Parameters": ["Local Line"], "ReturnsValue": false}]},
        {"Name": "Plain <One>", "UID": "5AB00000-0000-4000-8000-0000000000A3", "Actions": [], "Triggers": []}]})")};
};

TEST_F(MacroReferences, SummaryBodies)
{
    struct Case
    {
        const char* what;
        QByteArray settings;
        std::string body;
    };
    const Case cases[] = {
        {"macro with a parameter",
         R"({"MacroActionType": "ExecuteMacro", "MacroUID": "5AB00000-0000-4000-8000-0000000000A3", "UseParameter": true, "Parameter": "a<b"})",
         "With parameter: a&#60;b<br />\n"},
        {"macro without one",
         R"({"MacroActionType": "ExecuteMacro", "MacroUID": "5AB00000-0000-4000-8000-0000000000A3", "UseParameter": false, "Parameter": "x"})",
         ""},
        {"subroutine with a result",
         R"({"MacroActionType": "ExecuteSubroutine", "MacroUID": "5AB00000-0000-4000-8000-0000000000A1", "Parameters": ["1"], "ResultVariable": "Sum"})",
         "Parameters:<ul class=\"IconList\">\n<li><span class=\"IconTitle\">First : 1</span></li>\n"
         "<li><span class=\"IconTitle\">Second : </span></li>\n</ul>\nSave result to variable “Sum”<br />\n"},
        {"subroutine without a result",
         R"({"MacroActionType": "ExecuteSubroutine", "MacroUID": "5AB00000-0000-4000-8000-0000000000A2", "Parameters": ["x"], "ResultVariable": "Kept"})",
         "Parameters:<ul class=\"IconList\">\n<li><span class=\"IconTitle\">Line : x</span></li>\n</ul>\n"},
        {"subroutine gone",
         R"({"MacroActionType": "ExecuteSubroutine", "MacroUID": "5AB00000-0000-4000-8000-0000000000FF", "Parameters": ["x"], "ResultVariable": "R"})",
         ""},
        {"trigger by name, none chosen", R"({"MacroActionType": "TriggerByName"})", "All active macros.<br />\n"},
        {"palette, none chosen", R"({"MacroActionType": "ShowPaletteOfMacros"})", "No macros.<br />\n"},
        {"center window", R"({"MacroActionType": "SetNextEngineWindow", "Action": "CenterWindow"})", ""},
        {"center window at",
         R"({"MacroActionType": "SetNextEngineWindow", "Action": "CenterWindowAt", "HorizontalExpression": "10", "VerticalExpression": "20"})",
         "At: 10 horizontally&#44; 20 vertically.<br />\n"},
        {"move and resize",
         R"({"MacroActionType": "SetNextEngineWindow", "Action": "MoveAndResize", "HorizontalExpression": "1", "VerticalExpression": "2", "WidthExpression": "3", "HeightExpression": "4"})",
         "To: &#40;1&#44;2&#44; 3&#44;4&#41;<br />\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto action = ReferenceAction(c.settings);
        ASSERT_TRUE(action);
        EXPECT_EQ(ReferenceReadable(HBaseActionDescription::GetActionExtraHTML(*action)), c.body);
    }
}

TEST_F(MacroReferences, CallsAreFittedToTheirSubroutines)
{
    struct Case
    {
        const char* uid;
        QStringList values;
        QStringList kept;
        QString result;
    };
    const Case cases[] = {
        {"5AB00000-0000-4000-8000-0000000000A1", {"a", "b", "c"}, {"a", "b"}, "Sum"},
        {"5AB00000-0000-4000-8000-0000000000A1", {"a"}, {"a"}, "Sum"},
        {"5AB00000-0000-4000-8000-0000000000A2", {"a", "b"}, {"a"}, ""},
        {"5AB00000-0000-4000-8000-0000000000FF", {"a"}, {}, ""},
    };
    for (const Case& c : cases)
    {
        AExecuteSubroutine action;
        action.SetMacroUID(c.uid);
        action.SetParameters(c.values);
        action.SetResultVariable("Sum");
        action.EraseExtraneousParameters();
        EXPECT_EQ(action.GetParameters(), c.kept) << c.uid;
        EXPECT_EQ(action.GetResultVariable(), c.result) << c.uid;
    }
    // Only the actions read during the first load are trimmed when it ends.
    AExecuteSubroutine notLoaded;
    notLoaded.SetMacroUID("5AB00000-0000-4000-8000-0000000000A1");
    notLoaded.SetParameters({"a", "b", "c"});
    AExecuteSubroutine::EraseAllExtraneousParameters();
    EXPECT_EQ(notLoaded.GetParameters().size(), 3);
}

TEST_F(MacroReferences, TheSubroutineSummaryShowsOnlyItsParameters)
{
    const auto action = ReferenceAction(
        R"({"MacroActionType": "ExecuteSubroutine", "MacroUID": "5AB00000-0000-4000-8000-0000000000A1", "Parameters": ["a", "b", "c"]})");
    ASSERT_TRUE(action);
    static_cast<AExecuteSubroutine&>(*action).EraseExtraneousParameters();
    EXPECT_EQ(ReferenceReadable(HBaseActionDescription::GetActionExtraHTML(*action)),
              "Parameters:<ul class=\"IconList\">\n<li><span class=\"IconTitle\">First : a</span></li>\n"
              "<li><span class=\"IconTitle\">Second : b</span></li>\n</ul>\n");
}
TEST_F(MacroReferences, ADroppedMacroBecomesTheRightCall)
{
    const std::pair<const char*, HActionType> cases[] = {
        {"5AB00000-0000-4000-8000-0000000000A1", HActionType::ExecuteSubroutine},
        {"5AB00000-0000-4000-8000-0000000000A3", HActionType::ExecuteMacro},
        {"5AB00000-0000-4000-8000-0000000000FF", HActionType::ExecuteMacro},
    };
    for (const auto& [uid, type] : cases)
    {
        const auto action = AExecuteMacro::NewExecuteMacroOrSubroutineFor(uid);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetActionType(), type) << uid;
        if (type == HActionType::ExecuteMacro)
        {
            const auto& execute = static_cast<const AExecuteMacro&>(*action);
            EXPECT_EQ(execute.GetMacroUID(), QString::fromLatin1(uid));
            EXPECT_FALSE(execute.GetUseParameter());
            EXPECT_EQ(execute.GetParameter(), QString(""));
        }
        else
            EXPECT_EQ(static_cast<const AExecuteSubroutine&>(*action).GetMacroUID(), QString::fromLatin1(uid));
    }
}

TEST(MacroReferencePaste, CopiesGetIdentitiesOfTheirOwn)
{
    AQuickMacro quick;
    quick.SetKeystroke(0x100, 12, true);
    EXPECT_EQ(quick.GetModifiers(), 0x100u);
    EXPECT_EQ(quick.GetKeyCode(), 12);
    EXPECT_TRUE(quick.GetEnableRepeat());
    auto copy = quick.Clone();
    // A plain copy is the same quick macro; a pasted one records its own.
    EXPECT_EQ(static_cast<AQuickMacro&>(*copy).GetQuickMacroUID(), quick.GetQuickMacroUID());
    copy->UpdateForPasteOrAdd();
    EXPECT_NE(static_cast<AQuickMacro&>(*copy).GetQuickMacroUID(), quick.GetQuickMacroUID());

    // The editor's paste goes through the insertion, which must renew them too.
    APasteByName byName;
    HActionList list;
    list.AppendAction(byName.Clone());
    list.AppendAction(quick.Clone());
    MMacroInsertion::Start();
    MMacroInsertion::Finish(list);
    EXPECT_NE(static_cast<const APasteByName&>(*list.GetAction(0)).GetPromptUID(), byName.GetPromptUID());
    EXPECT_NE(static_cast<const AQuickMacro&>(*list.GetAction(1)).GetQuickMacroUID(), quick.GetQuickMacroUID());
}

TEST(MacroReferencePaste, OnlyTheEditorMessageTakesTheEditorUID)
{
    ASendMessageToEditor message;
    HBaseAction& asAction = message;
    asAction.SetEditorUID("ED170000-0000-4000-8000-000000000001");
    EXPECT_EQ(message.GetMessageUID(), QStringLiteral("ED170000-0000-4000-8000-000000000001"));
}
} // namespace

#include "Actions/EngineControl/AShowPaletteOfMacros.h"
#include "Macros/MMacro.h"

namespace
{
TEST_F(MacroReferences, ThePalettePreviewHoldsCopiesOfTheChosenMacros)
{
    AShowPaletteOfMacros action;
    // The test's group is in no running macro set, so it is never active.
    action.GetMacrosAllowed().mAllowed = kMacrosAllowedIncludeDisabled;
    action.GetMacrosAllowed().mUIDs = {QStringLiteral("5AB00000-0000-4000-8000-0000000000A3"),
                                       QStringLiteral("5AB00000-0000-4000-8000-0000000000FF"),
                                       QStringLiteral("5AB00000-0000-4000-8000-0000000000A1")};
    std::vector<MacroPaletteItem> items;
    action.GetMacroPaletteItemList(items);
    ASSERT_EQ(items.size(), 2u);
    const QString names[] = {QStringLiteral("Plain <One>"), QStringLiteral("Add")};
    const QString uids[] = {QStringLiteral("5AB00000-0000-4000-8000-0000000000A3"),
                            QStringLiteral("5AB00000-0000-4000-8000-0000000000A1")};
    for (size_t i = 0; i < items.size(); ++i)
    {
        ASSERT_TRUE(items[i].mLooseMacro);
        // A copy: changing what the preview holds leaves the user's macro alone.
        const MMacro* original = MMacroSerializedObject::FindMacroByUID(uids[i]);
        ASSERT_TRUE(original);
        EXPECT_NE(items[i].mLooseMacro.get(), original);
        EXPECT_EQ(items[i].mLooseMacro->GetName(), names[i]);
    }
    AShowPaletteOfMacros none;
    items.clear();
    none.GetMacroPaletteItemList(items);
    EXPECT_TRUE(items.empty());
}
} // namespace
