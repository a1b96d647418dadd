// The macro-palette, status-menu and group-status-menu triggers: their saved form, what their
// managers list, and the menu entries made from macros.
#include <gtest/gtest.h>

#include "Macros/MMacro.h"
#include "Platform/KeyboardLayout.h"
#include "TriggerTestSupport.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "Triggers/TGroupStatusMenuTriggerManager.h"
#include "Triggers/TMacroPaletteTriggerManager.h"
#include "Triggers/TStatusMenuTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

namespace
{

QVariantMap Trigger(const QString& type, const QVariantMap& keys = {})
{
    QVariantMap entry = keys;
    entry.insert(QStringLiteral("MacroTriggerType"), type);
    return entry;
}

QVariantMap Macro(const QString& name, const QVariantList& triggers)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), QVariantList()}};
}

class PaletteMenuTriggerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
    }
    void TearDown() override
    {
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        TriggerTest::TearDown();
    }
};

TEST_F(PaletteMenuTriggerTest, GroupStatusMenuTriggerSavesBothKeysAlways)
{
    const std::unique_ptr<TBaseTrigger> bare =
        TBaseTrigger::CreateFromPropertyList(Trigger(QStringLiteral("GroupStatusMenu")));
    const QVariantMap saved = bare->CopyToPropertyList();
    EXPECT_EQ(saved.value(QStringLiteral("AutoRun")), QVariant(false));
    EXPECT_EQ(saved.value(QStringLiteral("Display")), QVariant(QStringLiteral("")));
    EXPECT_EQ(TBaseTrigger::CreateFromPropertyList(saved)->CopyToPropertyList(), saved);

    const std::unique_ptr<TBaseTrigger> wrongTypes = TBaseTrigger::CreateFromPropertyList(
        Trigger(QStringLiteral("GroupStatusMenu"),
                {{QStringLiteral("AutoRun"), qint64(1)}, {QStringLiteral("Display"), 3.0}}));
    EXPECT_EQ(wrongTypes->CopyToPropertyList(), saved);

    const std::unique_ptr<TBaseTrigger> titled = TBaseTrigger::CreateFromPropertyList(
        Trigger(QStringLiteral("GroupStatusMenu"),
                {{QStringLiteral("AutoRun"), true}, {QStringLiteral("Display"), QStringLiteral("Go")}}));
    TGroupStatusMenuTrigger* group = titled->GetGroupStatusMenuTrigger();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->GetAutoRun());
    EXPECT_EQ(group->GetDisplay(), QStringLiteral("Go"));
    // Auto run orders after plain entries; the clone keeps both settings.
    EXPECT_LT(bare->CompareWith(*titled), 0);
    EXPECT_EQ(titled->Clone()->CopyToPropertyList(), titled->CopyToPropertyList());
    // No macro: no group that could show a menu.
    EXPECT_EQ(titled->GetDescription(), QStringLiteral("The macro group does not show a status menu"));
}

TEST_F(PaletteMenuTriggerTest, GroupStatusMenuManagerCountsEachTriggerOfAMacro)
{
    MMacro macro(Macro(QStringLiteral("Twice"), {Trigger(QStringLiteral("GroupStatusMenu")),
                                                 Trigger(QStringLiteral("GroupStatusMenu"))}));
    auto* manager = TGroupStatusMenuTriggerManager::GetManager();
    ASSERT_TRUE(manager);
    macro.RegisterTriggers();
    EXPECT_TRUE(manager->MacroContainsGroupStatusMenuTrigger(macro.GetUID()));
    macro.GetTriggerList()[0]->UnRegister();
    EXPECT_TRUE(manager->MacroContainsGroupStatusMenuTrigger(macro.GetUID()));
    macro.GetTriggerList()[1]->UnRegister();
    EXPECT_FALSE(manager->MacroContainsGroupStatusMenuTrigger(macro.GetUID()));
}

TEST_F(PaletteMenuTriggerTest, StatusMenuEntriesCarryTheHotKeyAsKeyEquivalent)
{
    const QVariantMap commandShiftK{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                    {QStringLiteral("KeyCode"), qint64(40)},
                                    {QStringLiteral("Modifiers"), qint64(0x300)}};
    MMacro withKey(Macro(QStringLiteral("Same"), {Trigger(QStringLiteral("StatusMenu")), commandShiftK}));
    MMacro withoutKey(Macro(QStringLiteral("Same"), {Trigger(QStringLiteral("StatusMenu"))}));
    MMacro other(Macro(QStringLiteral("Another"), {Trigger(QStringLiteral("MenuBar"))}));
    for (MMacro* macro : {&withKey, &withoutKey, &other})
        macro->RegisterTriggers();

    std::vector<std::unique_ptr<TMenuBarListEntry>> list;
    TStatusMenuTriggerManager::GetManager()->GetTMenuBarList(list);
    ASSERT_EQ(list.size(), 3u);
    const TMenuBarListEntry& keyed = *list[0];
    EXPECT_EQ(keyed.GetMacroUID(), withKey.GetUID());
    EXPECT_EQ(keyed.GetKeyEquivalent(), QStringLiteral("k"));
    EXPECT_EQ(keyed.GetKeyEquivalentModifiers(), 0x120000u);
    EXPECT_EQ(list[1]->GetKeyEquivalent(), QString());
    EXPECT_EQ(list[1]->GetKeyEquivalentModifiers(), 0u);

    // Same names stay in serial-number order; an entry equals only itself.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b)
                     { return TMenuBarListEntry::CompareAlphabetically(*a, *b) < 0; });
    EXPECT_EQ(list[0]->GetName(), QStringLiteral("Another"));
    EXPECT_EQ(list[1]->GetMacroUID(), withKey.GetUID());
    EXPECT_EQ(list[2]->GetMacroUID(), withoutKey.GetUID());
    EXPECT_EQ(TMenuBarListEntry::CompareAlphabetically(*list[1], *list[1]), 0);
    EXPECT_LT(TMenuBarListEntry::CompareAlphabetically(*list[1], *list[2]), 0);
    EXPECT_GT(TMenuBarListEntry::CompareByGroup(*list[2], *list[1]), 0);
}

TEST_F(PaletteMenuTriggerTest, PaletteListsOnlyTriggersStillRegistered)
{
    MMacro beta(Macro(QStringLiteral("Beta"), {Trigger(QStringLiteral("MacroPalette"))}));
    MMacro alpha(Macro(QStringLiteral("alpha"), {Trigger(QStringLiteral("FloatingPalette"))}));
    beta.RegisterTriggers();
    alpha.RegisterTriggers();
    auto* manager = TMacroPaletteTriggerManager::GetManager();
    std::vector<MacroPaletteItem> items;
    manager->GetMacroPaletteItemList(items);
    ASSERT_EQ(items.size(), 2u);
    // Trigger entries, by name: the names are read from the triggers' macros.
    EXPECT_EQ(items[0].mMacroUID, alpha.GetUID());
    EXPECT_EQ(items[1].mMacroUID, beta.GetUID());
    for (const MacroPaletteItem& item : items)
        EXPECT_EQ(item.mKind, MacroPaletteItemKind::kTrigger);
    EXPECT_EQ(items[0].mSerialNumber, alpha.GetTriggerList()[0]->GetSerialNumber());

    alpha.UnregisterTriggers();
    items.clear();
    manager->GetMacroPaletteItemList(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].mMacroUID, beta.GetUID());
    EXPECT_EQ(alpha.GetTriggerList()[0]->GetShortDescription(), QStringLiteral("Macro Palette"));
}

} // namespace
