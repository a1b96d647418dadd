#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Actions/ActionTestSupport.h"
#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AFor.h"
#include "Actions/ControlFlow/AGroup.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/AWhile.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HActionType.h"
#include "Collections/CBaseCollection.h"
#include "Collections/CCollectionList.h"
#include "Collections/CCollectionType.h"
#include "Collections/CLinesInCollection.h"
#include "Collections/CSubstringsInCollection.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "Conditions/CConditionType.h"
#include "Conditions/COCRCondition.h"
#include "Conditions/CVariableCondition.h"
#include "Defines/QVVariables.h"
#include "LogTestSupport.h"
#include "MFramework/TesseractFile.h"
#include "Macros/MMacroInsertion.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariantMap Comment(const char* title)
{
    return {{"MacroActionType", "Comment"}, {"Title", title}, {"Text", ""}};
}

QVariantMap Case(const char* kind, const char* value, const QVariantList& actions)
{
    return {{"ConditionType", kind}, {"TestValue", value}, {"Actions", actions}};
}

std::unique_ptr<HBaseAction> Make(const QVariantMap& settings)
{
    auto action = HBaseAction::CreateFromPropertyList(settings);
    EXPECT_TRUE(action);
    return action;
}

QVariantMap Switch(const QVariantList& cases)
{
    return {{"MacroActionType", "Switch"}, {"Source", "Text"}, {"Text", "x"}, {"CaseEntries", cases}};
}

TEST(NestedActionEditing, SwitchIsEmptyOnlyWithAtMostOneEmptyCase)
{
    const struct
    {
        const char* what;
        QVariantList cases;
        bool empty;
    } cases[] = {
        {"no case", {}, true},
        {"one empty case", {Case("Contains", "a", {})}, true},
        {"one case with an action", {Case("Contains", "a", {Comment("A")})}, false},
        {"two empty cases", {Case("Contains", "a", {}), Case("Otherwise", "", {})}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto action = Make(Switch(c.cases));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->IsEmptyOfActions(), c.empty);
    }
}

TEST(NestedActionEditing, SwitchGathersTextsThatMayHaveBeenMeantAsPatterns)
{
    const auto action = Make(Switch({Case("Contains", "a.*b", {}), Case("Is", "x+", {}), Case("Contains", "", {}),
                                     Case("Contains", "c", {})}));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->ActionCouldBeRegExStrings(), (QStringList{"a.*b", "c"}));
    const auto none = Make(Switch({Case("Otherwise", "", {})}));
    EXPECT_EQ(none->ActionCouldBeRegExStrings(), QStringList());
}

TEST(NestedActionEditing, AGroupFindsActionsNestedAtAnyDepth)
{
    const auto group = Make({{"MacroActionType", "Group"},
                             {"Actions", QVariantList{QVariantMap{{"MacroActionType", "While"},
                                                                  {"Conditions", QVariantMap{{"ConditionList", QVariantList{}}}},
                                                                  {"Actions", QVariantList{Comment("Deep")}}}}}});
    ASSERT_TRUE(group);
    const HBaseAction* whileAction = static_cast<AGroup&>(*group).GetActionList()->GetAction(0);
    const HBaseAction* deep = static_cast<const AWhile*>(whileAction)->GetActionList()->GetAction(0);
    // Dropping the group onto either would put it inside itself.
    EXPECT_TRUE(group->ContainsNestedAction(whileAction));
    EXPECT_TRUE(group->ContainsNestedAction(deep));
    const auto stranger = Make(Comment("Elsewhere"));
    EXPECT_FALSE(group->ContainsNestedAction(stranger.get()));
    EXPECT_FALSE(group->ContainsNestedAction(group.get()));
}

TEST(NestedActionEditing, PastedWhileRepointsItsNestedExecuteMacro)
{
    const QString oldUID = QStringLiteral("5B1A0000-0000-4000-8000-00000000C001");
    const QString newUID = QStringLiteral("5B1A0000-0000-4000-8000-00000000C002");
    HActionList pasted;
    pasted.AppendAction(Make({{"MacroActionType", "While"},
                              {"Conditions", QVariantMap{{"ConditionList", QVariantList{}}}},
                              {"Actions", QVariantList{QVariantMap{{"MacroActionType", "ExecuteMacro"},
                                                                   {"MacroUID", oldUID}}}}}));
    MMacroInsertion::Start();
    MMacroInsertion::AddMapping(oldUID, newUID);
    MMacroInsertion::Finish(pasted);
    const auto* whileAction = static_cast<const AWhile*>(pasted.GetAction(0));
    const auto* execute = static_cast<const AExecuteMacro*>(whileAction->GetActionList()->GetAction(0));
    EXPECT_EQ(execute->GetMacroUID(), newUID);
}

TEST(NestedActionEditing, CaseListEditsByIndex)
{
    HCaseEntryList list;
    auto make = [](const char* value) {
        auto entry = std::make_unique<HCaseEntry>();
        entry->SetTestValue(QString::fromLatin1(value));
        return entry;
    };
    list.InsertEntryAt(0, make("b"));
    list.InsertEntryAt(0, make("a"));
    list.InsertEntryAt(2, make("d"));
    list.InsertEntryAt(2, make("c"));
    auto values = [&] {
        QStringList out;
        for (qsizetype i = 0; i < list.Count(); ++i)
            out << list.GetCaseEntry(i)->GetTestValue();
        return out;
    };
    EXPECT_EQ(values(), (QStringList{"a", "b", "c", "d"}));
    list.ReplaceEntryAtIndex(1, make("B"));
    list.RemoveEntryAtIndex(3);
    list.RemoveEntryAtIndex(0);
    EXPECT_EQ(values(), (QStringList{"B", "c"}));
}

TEST(NestedActionEditing, CaseFromXMLIsNeverNull)
{
    HCaseEntry source(Case("Is", "apple", {Comment("A")}));
    const QString xml = source.GetCaseEntryXML();
    const auto back = HCaseEntry::CreateFromCaseEntryXML(xml);
    EXPECT_TRUE(PlistEqual(back->CopyToPropertyList(), source.CopyToPropertyList()));

    const QString oversized = QString(HCaseEntry::kMaximumXMLLength + 1, QLatin1Char(' '));
    const QString arrayXML = QString::fromUtf8(PlistToData(QVariantList{1}, PlistFormat::XML).value());
    const QString badActions =
        QString::fromUtf8(PlistToData(QVariantMap{{"Actions", "not a list"}}, PlistFormat::XML).value());
    for (const QString& text : {QString(), QString(""), QStringLiteral("not a plist"), arrayXML, badActions, oversized})
    {
        SCOPED_TRACE(text.left(60).toStdString());
        const auto entry = HCaseEntry::CreateFromCaseEntryXML(text);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetCondition().GetType(), kGenericConditionContains);
        EXPECT_EQ(entry->GetTestValue(), QString());
        EXPECT_EQ(entry->GetActionList()->Count(), 0);
        EXPECT_TRUE(entry->IsDisclosed());
    }
}

TEST(NestedActionEditing, CaseScriptNumbersAreUniqueAndForgottenWithTheCase)
{
    auto first = std::make_unique<HCaseEntry>();
    HCaseEntry second;
    const uint64_t one = first->GetAppleScriptUID();
    EXPECT_NE(one, 0u);
    EXPECT_EQ(first->GetAppleScriptUID(), one);
    const uint64_t two = second.GetAppleScriptUID();
    EXPECT_NE(two, one);
    EXPECT_EQ(HCaseEntry::GetCaseEntryForAppleScriptUID(one), first.get());
    EXPECT_EQ(HCaseEntry::GetCaseEntryForAppleScriptUID(0), nullptr);
    first.reset();
    EXPECT_EQ(HCaseEntry::GetCaseEntryForAppleScriptUID(one), nullptr);
    EXPECT_EQ(HCaseEntry::GetCaseEntryForAppleScriptUID(two), &second);
}

TEST(NestedActionEditing, CaseScriptCounterWrapsToARandomStart)
{
    ScopedLogPreferences log(QVariantMap{});
    HCaseEntry entry;
    HCaseEntry::SetAppleScriptUIDCounterForTesting(HCaseEntry::kAppleScriptUIDWrap);
    const uint64_t number = entry.GetAppleScriptUID();
    EXPECT_GE(number, 1001u);
    EXPECT_LE(number, uint64_t(UINT32_MAX) + 1000u);
    XErrorHandler::Flush();
    EXPECT_TRUE(log.Lines().join('\n').contains("AppleScript HCaseEntry UID Wrapped")) << log.Lines().join('\n').toStdString();
}

TEST(NestedActionEditing, ConditionsAndCollectionsOrderByTypeFirst)
{
    const auto pixel = CBaseCondition::Create(ConditionType::Pixel);
    const auto text = CBaseCondition::Create(ConditionType::Text);
    EXPECT_EQ(pixel->CompareWith(*text), 1);
    EXPECT_EQ(text->CompareWith(*pixel), -1);
    EXPECT_EQ(text->CompareWith(*text), 0);
    const auto range = CBaseCollection::Create(CollectionType::Range);
    const auto json = CBaseCollection::Create(CollectionType::JSON);
    EXPECT_EQ(range->CompareWith(*json), -1);
    EXPECT_EQ(json->CompareWith(*range), 1);
}

TEST(NestedActionEditing, SettingTheConditionAlreadyThereKeepsIt)
{
    CConditionList list;
    list.AppendCondition(CBaseCondition::Create(ConditionType::Text));
    list.AppendCondition(CBaseCondition::Create(ConditionType::Pixel));
    const CBaseCondition* first = &list.GetCondition(0);
    list.SetConditionAtIndex(0, std::unique_ptr<CBaseCondition>(const_cast<CBaseCondition*>(first)));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(&list.GetCondition(0), first);
    EXPECT_EQ(list.GetCondition(0).GetConditionType(), ConditionType::Text);
    list.SetConditionAtIndex(0, CBaseCondition::Create(ConditionType::Calculation));
    EXPECT_EQ(list.GetCondition(0).GetConditionType(), ConditionType::Calculation);
    list.RemoveConditionAtIndex(0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCondition(0).GetConditionType(), ConditionType::Pixel);
}
} // namespace

namespace
{
// A new action from the catalogue: the placeholder variable names of its loop, its switch text,
// its collections and its conditions become the user's last chosen variable (a reset replaces
// chosen names too); an OCR language whose data is gone gives way on a reset.
TEST(NestedActionEditing, NewContainersBringWhatTheyHoldToTheUsersDefaults)
{
    QVVariables::SetLastSelected(QStringLiteral("Chosen Variable"));
    const auto variableNameOf = [](const CBaseCondition& condition) {
        return static_cast<const CVariableCondition&>(condition).mVariable.GetName();
    };

    AFor forEach;
    ASSERT_EQ(forEach.GetVariable(), "VarName");
    auto lines = CBaseCollection::Create(CollectionType::LinesIn);
    auto substrings = CBaseCollection::Create(CollectionType::SubstringsIn);
    static_cast<CSubstringsInCollection&>(*substrings).mSource.SetVariable(QStringLiteral("Kept"));
    forEach.GetCollections().AppendCollection(std::move(lines));
    forEach.GetCollections().AppendCollection(std::move(substrings));
    forEach.UpdateToDefaultValues(false);
    EXPECT_EQ(forEach.GetVariable(), "Chosen Variable");
    const CCollectionList& collections = forEach.GetCollections();
    EXPECT_EQ(static_cast<const CLinesInCollection&>(collections.GetCollection(0)).mSource.GetVariableName(), "Chosen Variable");
    EXPECT_EQ(static_cast<const CSubstringsInCollection&>(collections.GetCollection(1)).mSource.GetVariableName(), "Kept");

    auto variableIf = HBaseAction::CreateActionOfType(HActionType::IfThenElse);
    auto& ifThen = static_cast<AIfThenElse&>(*variableIf);
    ifThen.GetConditions().AppendCondition(CBaseCondition::Create(ConditionType::Variable));
    ifThen.UpdateToDefaultValues(true);
    EXPECT_EQ(variableNameOf(ifThen.GetConditions().GetCondition(0)), "Chosen Variable");

    ASwitch byVariable;
    byVariable.UpdateToDefaultValues(true);
    EXPECT_EQ(byVariable.GetSource().GetVariableName(), "Chosen Variable");

    // A new OCR condition takes the downloaded default language; without one it keeps its own.
    COCRCondition ocr;
    ocr.SetLanguage(QStringLiteral("Languages/deu"));
    ocr.UpdateToDefaultValues(false);
    EXPECT_EQ(ocr.GetLanguage(), "Languages/deu");
    ocr.UpdateToDefaultValues(true);
    EXPECT_EQ(ocr.GetLanguage(), "Languages/deu");
    const TesseractFile english = TesseractFile::tesseractFileWithLanguage(QStringLiteral("Languages/eng"));
    QDir().mkpath(english.parentPath());
    ASSERT_TRUE(TestSupport::WriteFile(english.fullPath(), "data"));
    ocr.UpdateToDefaultValues(true);
    EXPECT_EQ(ocr.GetLanguage(), "Languages/eng");
    QFile::remove(english.fullPath());
}
} // namespace

namespace
{
// What the scripting layer holds of a container is the container's own list: an action added
// through it is nested in the container, and it stays usable while the action lives.
TEST(NestedActionEditing, ScriptingReachesEachContainersOwnLists)
{
    const auto nestedCount = [](const HBaseAction& action) {
        int count = 0;
        action.DoForEverySubAction([&](HBaseAction&) { ++count; });
        return count;
    };
    for (const HActionType type : {HActionType::While, HActionType::Until, HActionType::Repeat, HActionType::For,
                                   HActionType::Group})
    {
        SCOPED_TRACE(HActionTypeName(type).toStdString());
        auto action = HBaseAction::CreateActionOfType(type);
        auto* holder = dynamic_cast<HAppleScriptActionList*>(action.get());
        ASSERT_TRUE(holder);
        const std::shared_ptr<HActionList> list = holder->GetActionList();
        ASSERT_TRUE(list);
        EXPECT_EQ(holder->GetActionList(), list);
        list->AppendAction(Make(Comment("added by a script")));
        EXPECT_EQ(nestedCount(*action), 1);
        holder->SetActionListDisclosed(false);
        EXPECT_FALSE(holder->GetActionListDisclosed());
        holder->SetActionListDisclosed(true);
        EXPECT_TRUE(holder->GetActionListDisclosed());
    }
    AIfThenElse ifThen;
    ifThen.AppleScriptGetThenActionList()->AppendAction(Make(Comment("then")));
    ifThen.AppleScriptGetElseActionList()->AppendAction(Make(Comment("else")));
    EXPECT_EQ(nestedCount(ifThen), 2);
    auto tryCatch = HBaseAction::CreateActionOfType(HActionType::TryCatch);
    auto& typedTry = static_cast<ATryCatch&>(*tryCatch);
    typedTry.AppleScriptGetTryActionList()->AppendAction(Make(Comment("try")));
    typedTry.AppleScriptGetCatchActionList()->AppendAction(Make(Comment("catch")));
    EXPECT_EQ(nestedCount(*tryCatch), 2);
    ASwitch byCase;
    ASSERT_TRUE(byCase.AppleScriptGetCaseEntryList());
    EXPECT_EQ(byCase.AppleScriptGetCaseEntryList(), byCase.GetCaseEntries());
}
} // namespace
