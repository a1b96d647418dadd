// The Macros window's group list: the order of its rows, disabled groups hidden behind the
// holder row and revealed by selection, rows of deleted groups leaving with their editor, and
// the selection kept or replaced by a rebuild.
#include <gtest/gtest.h>

#include <QApplication>

#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "LogTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearcher.h"
#include "UITestSupport.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"

namespace
{
QString GroupListUID(int n)
{
    return QStringLiteral("6A0C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap GroupListGroup(const QString& name, int n, bool active = true, const QStringList& macros = {})
{
    QVariantList list;
    int index = 0;
    for (const QString& macro : macros)
        list.append(QVariantMap{{QStringLiteral("UID"), GroupListUID(n * 100 + ++index)},
                                {QStringLiteral("Name"), macro},
                                {QStringLiteral("Actions"), QVariantList()},
                                {QStringLiteral("Triggers"), QVariantList()}});
    QVariantMap group{{QStringLiteral("UID"), GroupListUID(n)},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Macros"), list}};
    if (!active)
        group.insert(QStringLiteral("IsActive"), false);
    return group;
}

QVariantMap GroupListSmartGroup(const QString& name, int n, const QString& search = QString())
{
    return {{QStringLiteral("UID"), GroupListUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("SearchStrings"), QVariantList{search}}};
}

class MacrosWindowGroupListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
        TTriggerManagerDomain::CreateTriggerManagers();
    }
    void TearDown() override
    {
        delete mWindow;
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    // A window over a domain of `groups`, disabled groups hidden unless `showDisabled`.
    MacrosWindowController* Open(const QVariantList& groups, bool showDisabled = false)
    {
        mDomain.reset();
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        mWindow = MacrosWindowController::Create(QVariantMap{{QStringLiteral("ShowDisabledMacroGroups"), showDisabled}});
        return mWindow;
    }

    // The titles of the shown rows, in list order.
    QStringList Shown() const
    {
        QStringList titles;
        for (ViewListItem* row : mWindow->groupsViewList()->visibleSubviews())
            titles.append(static_cast<MacroViewListItem*>(row)->title());
        return titles;
    }
    QStringList Selected() const
    {
        QStringList titles;
        for (ViewListItem* row : mWindow->groupsViewList()->allSubviews())
            if (row->selected())
                titles.append(static_cast<MacroViewListItem*>(row)->title());
        return titles;
    }
    std::shared_ptr<MacroGroupViewListItemController> RowOf(const QString& uid) const
    {
        for (auto& controller : mWindow->groupControllers())
            if (controller->storedUID() == uid)
                return controller;
        return nullptr;
    }
    QString HolderTitle() const { return mWindow->disabledGroupsHolder()->macroViewListItem()->title(); }

    std::unique_ptr<MMacroDomain> mDomain;
    MacrosWindowController* mWindow = nullptr;
};

TEST_F(MacrosWindowGroupListTest, RowsAreSmartGroupsThenGroupsInNaturalNameOrderThenTheHolder)
{
    const struct
    {
        QVariantList groups;
        QStringList expected;
    } cases[] = {
        {{GroupListGroup(u"Beta"_qs, 1), GroupListGroup(u"alpha"_qs, 2), GroupListSmartGroup(u"Zeta"_qs, 3),
          GroupListSmartGroup(u"All Macros"_qs, 4)},
         {u"All Macros"_qs, u"Zeta"_qs, u"alpha"_qs, u"Beta"_qs, u"Global Macro Group"_qs, u"No Disabled Groups"_qs}},
        {{GroupListGroup(u"Group 10"_qs, 1), GroupListGroup(u"Group 9"_qs, 2)},
         {u"Global Macro Group"_qs, u"Group 9"_qs, u"Group 10"_qs, u"No Disabled Groups"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.expected.join(u", "_qs).toStdString());
        ASSERT_NE(Open(test.groups), nullptr);
        EXPECT_EQ(Shown(), test.expected);
        // A second rebuild finds every row in place and makes none.
        const size_t rows = mWindow->groupControllers().size();
        mWindow->reloadGroups(false);
        EXPECT_EQ(Shown(), test.expected);
        EXPECT_EQ(mWindow->groupControllers().size(), rows);
        delete mWindow;
        mWindow = nullptr;
    }
}

TEST_F(MacrosWindowGroupListTest, TheGlobalGroupKeepsItsOneRowAndTag)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1)}), nullptr);
    MacroGroupViewListItemController* global = mWindow->globalMacrosGroupController();
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->isDefaultMacroGroup());
    EXPECT_EQ(global->view()->tag(), MacroGroupViewListItemController::kGlobalMacroGroupRowTag);
    const ScopedLogPreferences log({});
    mWindow->reloadGroups(false);
    EXPECT_EQ(mWindow->globalMacrosGroupController(), global);
    EXPECT_FALSE(ScopedLogPreferences::Lines().join(u'\n').contains(u"Assertion Failed"_qs));
}

TEST_F(MacrosWindowGroupListTest, ADisabledGroupHidesUntilSelectedAndCountsInTheHolder)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1), GroupListGroup(u"Old"_qs, 2, false, {u"Old A"_qs, u"Old B"_qs}),
                    GroupListGroup(u"Older"_qs, 3, false, {u"Older A"_qs})}),
              nullptr);
    const QStringList hidden{u"Global Macro Group"_qs, u"Work"_qs, u"2 Disabled Groups"_qs};
    EXPECT_EQ(Shown(), hidden);
    EXPECT_EQ(RowOf(GroupListUID(2))->view()->destinationIncludeState(), 1);
    EXPECT_TRUE(RowOf(GroupListUID(2))->view()->isRowHidden());
    EXPECT_EQ(RowOf(GroupListUID(2))->viewListItemAccessibilityRoleDescription(), u"Disabled Macro Group"_qs);
    EXPECT_EQ(RowOf(GroupListUID(1))->viewListItemAccessibilityRoleDescription(), u"Macro Group"_qs);

    // The holder stands for the disabled groups' macros, group by group.
    QStringList held;
    for (const MMacro* macro : mWindow->disabledGroupHolderMacros())
        held.append(macro->GetName());
    EXPECT_EQ(held, (QStringList{u"Old A"_qs, u"Old B"_qs, u"Older A"_qs}));

    // Selected alone, the group shows and the holder counts it as shown.
    mWindow->setSingleSelectedGroupController(RowOf(GroupListUID(2)));
    EXPECT_EQ(Shown(), (QStringList{u"Global Macro Group"_qs, u"Old"_qs, u"Work"_qs, u"2 Disabled Groups (1 shown)"_qs}));
    EXPECT_EQ(Selected(), QStringList{u"Old"_qs});

    // Selecting both through a set of rows reveals the second one too.
    mWindow->setSelectedGroupControllers({RowOf(GroupListUID(2)), RowOf(GroupListUID(3))});
    EXPECT_EQ(Selected(), (QStringList{u"Old"_qs, u"Older"_qs}));
    EXPECT_EQ(HolderTitle(), u"2 Disabled Groups (all shown)"_qs);

    // Selecting an enabled group hides them again at the next rebuild.
    mWindow->setSingleSelectedGroupController(RowOf(GroupListUID(1)));
    mWindow->reloadGroups(false);
    EXPECT_EQ(Shown(), hidden);
    EXPECT_EQ(Selected(), QStringList{u"Work"_qs});
}

TEST_F(MacrosWindowGroupListTest, ShownDisabledGroupsAreOrdinaryRowsAndTheHolderHides)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1), GroupListGroup(u"Old"_qs, 2, false)}), nullptr);
    mWindow->setShowDisabledMacroGroups(true);
    EXPECT_TRUE(mWindow->showDisabledMacroGroups());
    EXPECT_EQ(Shown(), (QStringList{u"Global Macro Group"_qs, u"Old"_qs, u"Work"_qs}));
    EXPECT_FALSE(RowOf(GroupListUID(2))->macroViewListItem()->itemEnabled());
}

TEST_F(MacrosWindowGroupListTest, DoubleClickingTheHolderSelectsEveryDisabledGroup)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1), GroupListGroup(u"Old"_qs, 2, false),
                    GroupListGroup(u"Older"_qs, 3, false)}),
              nullptr);
    mWindow->disabledGroupsHolder()->viewListItemDidDoubleClick();
    EXPECT_FALSE(mWindow->showDisabledMacroGroups());
    EXPECT_EQ(Selected(), (QStringList{u"Old"_qs, u"Older"_qs}));
    EXPECT_EQ(Shown(), (QStringList{u"Global Macro Group"_qs, u"Old"_qs, u"Older"_qs, u"Work"_qs,
                                    u"2 Disabled Groups (all shown)"_qs}));
    // Another row's double click selects it alone for renaming.
    RowOf(GroupListUID(1))->viewListItemDidDoubleClick();
    EXPECT_EQ(Selected(), (QStringList{u"Work"_qs}));
    EXPECT_TRUE(mWindow->editState());
}

TEST_F(MacrosWindowGroupListTest, ASetToSelectReplacesTheSelectionAndNoSetKeepsIt)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1), GroupListGroup(u"Home"_qs, 2), GroupListSmartGroup(u"Recent"_qs, 3)}),
              nullptr);
    MMacroSerializedObject* work = MMacroSerializedObject::FindObjectByUID(GroupListUID(1));
    MMacroSerializedObject* recent = MMacroSerializedObject::FindObjectByUID(GroupListUID(3));
    using EntrySet = MacrosWindowController::EntrySet;
    const struct
    {
        const char* name;
        std::optional<EntrySet> select;
        QStringList expected;
    } cases[] = {
        {"a set selects exactly its objects", EntrySet{work, recent}, {u"Recent"_qs, u"Work"_qs}},
        {"no set keeps the selection", std::nullopt, {u"Recent"_qs, u"Work"_qs}},
        {"an empty set selects nothing", EntrySet{}, {}},
        {"a set of one", EntrySet{work}, {u"Work"_qs}},
        {"no set again", std::nullopt, {u"Work"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        mWindow->reloadGroups(false, test.select);
        EXPECT_EQ(Selected(), test.expected);
    }
}

TEST_F(MacrosWindowGroupListTest, ADeletedGroupsRowLeavesAndItsEditorHides)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1), GroupListGroup(u"Home"_qs, 2)}), nullptr);
    MMacroGroup* home = MMacroSerializedObject::FindMacroGroupByUID(GroupListUID(2));
    ASSERT_NE(home, nullptr);
    const std::weak_ptr<MacroGroupViewListItemController> row = RowOf(GroupListUID(2));
    mWindow->groupEditDetailController()->setMacroGroup(home);
    mWindow->showGroupEditDetail();

    mDomain->DeleteMacroGroup(home);
    ASSERT_EQ(row.lock()->macroGroupEntry(), nullptr);
    mWindow->reloadGroups(false);
    EXPECT_EQ(Shown(), (QStringList{u"Global Macro Group"_qs, u"Work"_qs, u"No Disabled Groups"_qs}));
    EXPECT_EQ(RowOf(GroupListUID(2)), nullptr);
    EXPECT_FALSE(mWindow->isGroupEditDetail());
}

TEST_F(MacrosWindowGroupListTest, TheVisibleSetIsTheUnionOfTheSelectedRowsMacros)
{
    ASSERT_NE(Open({GroupListGroup(u"Work"_qs, 1, true, {u"Send Mail"_qs, u"Print"_qs}),
                    GroupListGroup(u"Old"_qs, 2, false, {u"Old Mail"_qs}), GroupListSmartGroup(u"Mail"_qs, 3, u"mail"_qs),
                    GroupListSmartGroup(u"Fresh"_qs, 4, u"created:1d"_qs)}),
              nullptr);
    const struct
    {
        const char* name;
        std::vector<int> rows; // group UIDs; 0 for the holder
        QStringList macros;
        bool timeSensitive;
    } cases[] = {
        {"nothing selected", {}, {}, false},
        {"a group", {1}, {u"Print"_qs, u"Send Mail"_qs}, false},
        {"a group and a smart group sharing a macro", {1, 3}, {u"Old Mail"_qs, u"Print"_qs, u"Send Mail"_qs}, false},
        {"the holder", {0}, {u"Old Mail"_qs}, false},
        // The fixture's macros have no creation date: none matches, and the flag alone says
        // that the list must be rebuilt as time passes.
        {"a smart group that ages", {4}, {}, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        MacrosWindowController::GroupControllers rows;
        for (const int n : test.rows)
            rows.push_back(n ? RowOf(GroupListUID(n)) : std::shared_ptr<MacroGroupViewListItemController>(
                                                            mWindow->disabledGroupsHolder()->shared_from_this()));
        mWindow->reloadGroups(false, std::optional<MacrosWindowController::EntrySet>(MacrosWindowController::EntrySet{}));
        mWindow->setSelectedGroupControllers(rows);
        MacrosWindowController::MacroSet macros;
        double needReload = 0;
        bool timeSensitive = true;
        mWindow->getPotentiallyVisibleMacroSet(macros, needReload, timeSensitive);
        QStringList names;
        for (const MMacro* macro : macros)
            names.append(macro->GetName());
        names.sort();
        EXPECT_EQ(names, test.macros);
        EXPECT_EQ(timeSensitive, test.timeSensitive);
        // Nothing matched by a date term: no change is due by itself.
        EXPECT_EQ(needReload, StringSearcher::kNextChangeNever);
    }
}
} // namespace
