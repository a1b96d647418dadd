#include <gtest/gtest.h>

#include "Actions/ControlFlow/ARepeat.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/InterfaceControl/ASimulateKeystroke.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroUtilities.h"
#include "Macros/MacrosAllowed.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{

using MacroTests::ModelTest;

QVariantMap Macro(const QString& uid, const QVariantList& actions = {}, bool active = true)
{
    QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Macro ") + uid},
                      {QStringLiteral("UID"), uid},
                      {QStringLiteral("Triggers"), QVariantList()},
                      {QStringLiteral("Actions"), actions}};
    if (!active)
        macro.insert(QStringLiteral("IsActive"), false);
    return macro;
}

QVariantMap Group(const QString& uid, const QVariantList& macros, const QVariantMap& settings = {})
{
    QVariantMap group{{QStringLiteral("Name"), QStringLiteral("Group ") + uid},
                      {QStringLiteral("UID"), uid},
                      {QStringLiteral("Macros"), macros}};
    group.insert(settings);
    return group;
}

// `repeat` absent: saved without the key.
QVariantMap QuickMacroAction(const QString& uid, qint64 keyCode, std::optional<bool> repeat, bool palette,
                             bool statusMenu)
{
    QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("QuickMacro")},
                       {QStringLiteral("QuickMacroUID"), uid},
                       {QStringLiteral("KeyCode"), keyCode},
                       {QStringLiteral("Modifiers"), qint64(256)},
                       {QStringLiteral("AddToMacroPalette"), palette},
                       {QStringLiteral("AddToStatusMenu"), statusMenu}};
    if (repeat)
        action.insert(QStringLiteral("EnableRepeat"), *repeat);
    return action;
}

QString FireType(const MMacro* macro)
{
    if (!macro || macro->GetTriggerList().empty())
        return QStringLiteral("(no hot key)");
    const auto* hotKey = static_cast<const THotKeyTrigger*>(macro->GetTriggerList().front().get());
    return PlistString(hotKey->CopyToPropertyList().value(QStringLiteral("FireType"))).value_or(QString());
}

QStringList TriggerTypes(const MMacro* macro)
{
    QStringList types;
    for (const auto& trigger : macro->GetTriggerList())
        types.append(TBaseTrigger::TypeName(trigger->GetTriggerType()));
    return types;
}

class InternalMacrosTest : public ModelTest
{
protected:
    void Load(const QVariantList& groups)
    {
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        MMacroDomain::AddInternalMacros();
        mDomain->AdjustMacrosForFrontApp();
    }
};

TEST_F(InternalMacrosTest, QuickMacrosComeFromTheActionsOfActiveMacros)
{
    Load({Group(QStringLiteral("G"),
                {Macro(QStringLiteral("HOLD"), {QuickMacroAction(QStringLiteral("Q-KEY"), 3, true, false, true),
                                                QuickMacroAction(QStringLiteral("Q-NONE"), 32767, false, false, false),
                                                QuickMacroAction(QStringLiteral("Q-PRESS"), 5, false, false, false),
                                                QuickMacroAction(QStringLiteral("Q-OLD"), 6, std::nullopt, false, false)}),
                 Macro(QStringLiteral("OFF"), {QuickMacroAction(QStringLiteral("Q-OFF"), 4, false, true, false)}, false)})});

    const MMacro* quick = MMacroSerializedObject::FindMacroByUID(QStringLiteral("Q-KEY"));
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->GetEditUID(), QStringLiteral("HOLD"));
    EXPECT_EQ(quick->GetOwningGroup(), MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G")));
    EXPECT_EQ(quick->GetName(), QVFormat(qvr::localized(QStringLiteral("aQuickMacro_TargetNameFormat")), QStringLiteral("Macro HOLD")));
    EXPECT_TRUE(quick->GetHideFromInspector());
    EXPECT_TRUE(quick->GetExcludeFromModificationTime());
    EXPECT_FALSE(quick->GetHideExecution());
    EXPECT_EQ(TriggerTypes(quick), (QStringList{QStringLiteral("HotKey"), QStringLiteral("StatusMenu")}));
    const auto* hotKey = static_cast<const THotKeyTrigger*>(quick->GetTriggerList().front().get());
    EXPECT_EQ(hotKey->GetKeyCode(), 3u);
    EXPECT_EQ(FireType(quick), QStringLiteral("WhileDown"));
    EXPECT_TRUE(quick->GetActionList()->IsEmpty());
    EXPECT_EQ(FireType(MMacroSerializedObject::FindMacroByUID(QStringLiteral("Q-PRESS"))), QStringLiteral("Pressed"));
    // An action saved without its repeat setting repeats.
    EXPECT_EQ(FireType(MMacroSerializedObject::FindMacroByUID(QStringLiteral("Q-OLD"))), QStringLiteral("WhileDown"));

    const MMacro* none = MMacroSerializedObject::FindMacroByUID(QStringLiteral("Q-NONE"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->GetTriggerList().empty());
    // A disabled macro's quick-macro actions make nothing.
    EXPECT_FALSE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("Q-OFF")));
}

TEST_F(InternalMacrosTest, AGroupsPaletteListsItsMacrosInTheLocalizedOrderOfTheirNames)
{
    // Numbers by value, case and accents after the letters; equal names keep the file's order.
    const auto named = [](const QString& uid, const QString& name)
    {
        QVariantMap macro = Macro(uid);
        macro.insert(QStringLiteral("Name"), name);
        return macro;
    };
    Load({Group(QStringLiteral("G"),
                {named(QStringLiteral("A"), QStringLiteral("Macro 10")), named(QStringLiteral("B"), QStringLiteral("macro 9")),
                 named(QStringLiteral("C"), QStringLiteral("Zebra")), named(QStringLiteral("D"), QStringLiteral("\u00C9clair")),
                 named(QStringLiteral("E"), QStringLiteral("Macro 10")), named(QStringLiteral("F"), QStringLiteral("apple"))})});
    const auto order = []
    {
        std::vector<MacroPaletteItem> items;
        MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G"))->GetMacroPaletteItemList(items);
        QStringList uids;
        for (const MacroPaletteItem& item : items)
            uids << item.mMacroUID;
        return uids;
    };
    EXPECT_EQ(order(), (QStringList{QStringLiteral("F"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("A"),
                                    QStringLiteral("E"), QStringLiteral("C")}));

    // Loaded again with names swapped and renamed: each macro sorts by the name it has now.
    Load({Group(QStringLiteral("G"),
                {named(QStringLiteral("A"), QStringLiteral("Zebra")), named(QStringLiteral("B"), QStringLiteral("apple")),
                 named(QStringLiteral("C"), QStringLiteral("Macro 10")), named(QStringLiteral("D"), QStringLiteral("macro 9")),
                 named(QStringLiteral("E"), QStringLiteral("Aardvark")), named(QStringLiteral("F"), QStringLiteral("Macro 10"))})});
    EXPECT_EQ(order(), (QStringList{QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("C"),
                                    QStringLiteral("F"), QStringLiteral("A")}));
}

TEST_F(InternalMacrosTest, ToggleMacrosOnlyForGroupsThatAreNotNormal)
{
    QVariantMap custom{{QStringLiteral("Activate"), QStringLiteral("OnceWithPalette")},
                       {QStringLiteral("KeyCode"), qint64(9)},
                       {QStringLiteral("AddToMacroPalette"), true},
                       {QStringLiteral("DisplayToggle"), false},
                       {QStringLiteral("ToggleMacroUID"), QStringLiteral("T-P")}};
    Load({Group(QStringLiteral("N"), {Macro(QStringLiteral("M-N"))}),
          Group(QStringLiteral("P"), {Macro(QStringLiteral("M-P"))}, custom)});

    EXPECT_EQ(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("N"))->MacroCount(), 1u);
    const MMacro* toggle = MMacroSerializedObject::FindMacroByUID(QStringLiteral("T-P"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->GetEditUID(), QStringLiteral("P"));
    EXPECT_TRUE(toggle->GetHideExecution());
    EXPECT_TRUE(toggle->GetHideFromInspector());
    EXPECT_EQ(TriggerTypes(toggle), (QStringList{QStringLiteral("HotKey"), QStringLiteral("MacroPalette")}));
    EXPECT_EQ(MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("P"))->GetToggleMacroSerial(), toggle->SerialNumber());

    ASSERT_EQ(toggle->GetActionList()->Count(), 1);
    auto* action = dynamic_cast<AMacroGroupToggle*>(toggle->GetActionList()->GetAction(0));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->GetMacroGroupUID(), QStringLiteral("P"));
    EXPECT_EQ(action->GetToggleMode(), kMacroGroupToggleInternalAutomatic);
    EXPECT_FALSE(action->GetDisplayToggle());

    // The toggle macro is all that listens while the group is not activated; running its
    // action activates the group by its kind, and the palette lists everything but it.
    EXPECT_TRUE(toggle->TriggersRegistered());
    EXPECT_FALSE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-P"))->TriggersRegistered());
    MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("P"));
    action->DoAction();
    EXPECT_TRUE(MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-P"))->TriggersRegistered());
    EXPECT_TRUE(group->IsDeactivatorListening());
    std::vector<MacroPaletteItem> items;
    group->GetMacroPaletteItemList(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].mMacroUID, QStringLiteral("M-P"));
}

TEST(MacroGroupToggleAction, LoadsItsKeysWithTheirFallbacks)
{
    const struct
    {
        QVariantMap keys;
        QString uid;
        MacroGroupToggleMode mode;
        bool display;
    } cases[] = {
        {{}, "", kMacroGroupToggleOnceWithPalette, true},
        {{{"MacroGroupUID", "G"}, {"ToggleMode", "Toggle"}, {"DisplayToggle", false}}, "G", kMacroGroupToggleToggle, false},
        // The automatic mode is the engine's own; a saved action never holds it.
        {{{"ToggleMode", "InternalAutomatic"}}, "", kMacroGroupToggleOnceWithPalette, true},
        {{{"ToggleMode", "toggle"}, {"MacroGroupUID", qint64(4)}, {"DisplayToggle", qint64(0)}}, "",
         kMacroGroupToggleOnceWithPalette, true},
    };
    for (const auto& c : cases)
    {
        QVariantMap keys = c.keys;
        keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("MacroGroupToggle"));
        const auto loaded = HBaseAction::CreateFromPropertyList(keys);
        const auto* action = dynamic_cast<const AMacroGroupToggle*>(loaded.get());
        ASSERT_TRUE(action) << QVFormat("%@", c.keys).toStdString();
        EXPECT_EQ(action->GetMacroGroupUID(), c.uid);
        EXPECT_EQ(action->GetToggleMode(), c.mode) << QVFormat("%@", c.keys).toStdString();
        EXPECT_EQ(action->GetDisplayToggle(), c.display);
        QVariantMap saved;
        action->SaveToDictionary(saved);
        EXPECT_EQ(PlistString(saved.value(QStringLiteral("ToggleMode"))),
                  kMacroGroupToggleModes.StoredName(c.mode));
        EXPECT_EQ(PlistBool(saved.value(QStringLiteral("DisplayToggle"))), c.display);
    }
    // A group UID that names nothing is no failure.
    AMacroGroupToggle lost;
    lost.SetMacroGroupUID(QStringLiteral("nowhere"));
    EXPECT_EQ(lost.DoAction(), 5.0f);
    EXPECT_FALSE(lost.ThisActionHasFailed());
}

TEST(InternalMacros, RepeatDeletesWrapsOneDeleteKeystroke)
{
    const auto repeat = TTypedStringTriggerManager::NewRepeatDeletes(3);
    const auto* action = dynamic_cast<const ARepeat*>(repeat.get());
    ASSERT_TRUE(action);
    EXPECT_EQ(action->GetCountExpression(), QStringLiteral("3"));
    const std::shared_ptr<HActionList> inner = action->GetActionList();
    ASSERT_EQ(inner->Count(), 1);
    const auto* keystroke = dynamic_cast<const ASimulateKeystroke*>(inner->GetAction(0));
    ASSERT_TRUE(keystroke);
    EXPECT_TRUE(keystroke->IsKeystroke(0, 51));
    EXPECT_EQ(keystroke->GetPress(), PressAndRelease);
}

// ---- Macro selections against a loaded domain

class SelectionTest : public InternalMacrosTest
{
protected:
    void SetUp() override
    {
        InternalMacrosTest::SetUp();
        // A is registered; B is enabled but its group is not active for the front application
        // (it targets an application that does not run); C is disabled.
        const QVariantMap elsewhere{
            {QStringLiteral("Targeting"),
             QVariantMap{{QStringLiteral("Targeting"), QStringLiteral("Included")},
                         {QStringLiteral("TargetingApps"),
                          QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Nowhere")},
                                                   {QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.nowhere")}}}}}}};
        Load({Group(QStringLiteral("GA"), {Macro(QStringLiteral("A1")), Macro(QStringLiteral("A2")),
                                           Macro(QStringLiteral("C"), {}, false)}),
              Group(QStringLiteral("GB"), {Macro(QStringLiteral("B"))}, elsewhere),
              QVariantMap{{QStringLiteral("Name"), QStringLiteral("Smart")},
                          {QStringLiteral("UID"), QStringLiteral("S")},
                          {QStringLiteral("SearchStrings"), QStringList{QStringLiteral("Macro")}}}});
    }

    static QStringList Matching(const QStringList& uids, MacrosAllowedType rule,
                                MacrosAllowedDefault whenEmpty = kMacrosAllowedDefaultNone)
    {
        MacrosAllowed allowed;
        allowed.mAllowed = rule;
        for (const QString& uid : uids)
            allowed.mUIDs.append(uid);
        QStringList found;
        for (const MMacro* macro : allowed.GetMatchingMacros(whenEmpty))
            found.append(macro->GetUID());
        return found;
    }
};

TEST_F(SelectionTest, RulesDecideWhichMacrosAreOffered)
{
    const struct
    {
        QStringList uids;
        MacrosAllowedType rule;
        QStringList expected;
    } cases[] = {
        {{"B", "C", "A2"}, kMacrosAllowedNormal, {"A2"}},
        {{"B", "C", "A2"}, kMacrosAllowedIncludeInactive, {"B", "A2"}},
        {{"B", "C", "A2"}, kMacrosAllowedIncludeDisabled, {"B", "C", "A2"}},
        // A macro named before its group keeps its place and is not offered twice.
        {{"A2", "GA"}, kMacrosAllowedNormal, {"A2", "A1"}},
        {{"GA", "A2"}, kMacrosAllowedNormal, {"A1", "A2"}},
        {{"GA"}, kMacrosAllowedIncludeDisabled, {"A1", "A2", "C"}},
        {{"GB"}, kMacrosAllowedNormal, {}},
        {{"GB"}, kMacrosAllowedIncludeInactive, {"B"}},
        {{"S"}, kMacrosAllowedNormal, {"A1", "A2"}},
        {{"missing", "A1"}, kMacrosAllowedNormal, {"A1"}},
    };
    for (const auto& c : cases)
    {
        QStringList found = Matching(c.uids, c.rule);
        // Group and smart-group order inside a group follows the group's own order.
        if (c.uids == QStringList{"S"})
            found.sort();
        EXPECT_EQ(found, c.expected) << c.uids.join(u',').toStdString() << " rule " << c.rule;
    }
}

TEST_F(SelectionTest, AnEmptySelectionOffersEverythingOnlyWhenAskedTo)
{
    EXPECT_TRUE(Matching({}, kMacrosAllowedNormal).isEmpty());
    QStringList all = Matching({}, kMacrosAllowedNormal, kMacrosAllowedDefaultAll);
    all.sort();
    EXPECT_EQ(all, (QStringList{"A1", "A2"}));
    all = Matching({}, kMacrosAllowedIncludeDisabled, kMacrosAllowedDefaultAll);
    all.sort();
    EXPECT_EQ(all, (QStringList{"A1", "A2", "B", "C"}));
}

TEST_F(SelectionTest, SearchTextsAreTheUIDsAndTheNamesOfWhatTheyName)
{
    MacrosAllowed allowed;
    allowed.mUIDs = {QStringLiteral("GB"), QStringLiteral("gone"), qint64(4)};
    StringSearchee searchee;
    allowed.AddMatchStrings(searchee);
    using Kind = StringSearchee::Kind;
    const std::vector<StringSearchee::Element> expected{{Kind::kUID, QStringLiteral("GB")},
                                                        {Kind::kText, QStringLiteral("Group GB")},
                                                        {Kind::kUID, QStringLiteral("gone")}};
    EXPECT_EQ(searchee.Elements(), expected);
}

} // namespace
