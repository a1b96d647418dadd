// The macro list's rows: what a row says of its macro (trigger text, accessibility text, enabled
// look), the holder's count, the include state a search gives, Select All passing the holder,
// rows recycled through the spare pool with nothing of their former macro, and rows out of sight
// filled in only when shown or read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"

namespace
{
QString MacroRowUID(int n)
{
    return QStringLiteral("6B0D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

const QVariantMap kMacroRowHotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                  {QStringLiteral("KeyCode"), qint64(97)},
                                  {QStringLiteral("Modifiers"), qint64(256)},
                                  {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
const QVariantMap kMacroRowLaunch{{QStringLiteral("MacroTriggerType"), QStringLiteral("Time")},
                                  {QStringLiteral("ExecuteType"), QStringLiteral("Launch")}};

QVariantMap MacroRowMacro(const QString& name, int n, const QVariantList& triggers = {}, bool active = true)
{
    QVariantMap macro{{QStringLiteral("UID"), MacroRowUID(n)},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Actions"), QVariantList()},
                      {QStringLiteral("Triggers"), triggers}};
    if (!active)
        macro.insert(QStringLiteral("IsActive"), false);
    return macro;
}

class MacroViewListItemControllerTest : public ::testing::Test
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
        const QVariantMap on{{QStringLiteral("UID"), MacroRowUID(1)},
                             {QStringLiteral("Name"), QStringLiteral("On")},
                             {QStringLiteral("Macros"),
                              QVariantList{MacroRowMacro(u"Plain"_qs, 11),
                                           MacroRowMacro(u"Keyed"_qs, 12, {kMacroRowLaunch, kMacroRowHotKey}),
                                           MacroRowMacro(u"Switched Off"_qs, 13, {}, false)}}};
        const QVariantMap off{{QStringLiteral("UID"), MacroRowUID(2)},
                              {QStringLiteral("Name"), QStringLiteral("Off")},
                              {QStringLiteral("IsActive"), false},
                              {QStringLiteral("Macros"), QVariantList{MacroRowMacro(u"In Off Group"_qs, 21)}}};
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{on, off}}}, std::nullopt);
        mWindow = MacrosWindowController::Create({});
        ASSERT_NE(mWindow, nullptr);
    }
    void TearDown() override
    {
        delete mWindow;
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    std::shared_ptr<MacroViewListItemController> Row(int n)
    {
        auto row = MacroViewListItemController::macroViewListItemControllerWithViewListController(
            mWindow, MMacroSerializedObject::FindMacroByUID(MacroRowUID(n)));
        mRows.push_back(row);
        return row;
    }

    std::unique_ptr<MMacroDomain> mDomain;
    MacrosWindowController* mWindow = nullptr;
    std::vector<std::shared_ptr<MacroViewListItemController>> mRows;
};

TEST_F(MacroViewListItemControllerTest, ARowShowsItsMacrosTriggerAccessibilityAndOwnEnabledFlag)
{
    const MMacro* keyed = MMacroSerializedObject::FindMacroByUID(MacroRowUID(12));
    ASSERT_NE(keyed, nullptr);
    ASSERT_EQ(keyed->GetTriggerList().size(), 2u);
    const QString hotKey = keyed->GetTriggerList()[1]->GetShortDescription();
    ASSERT_FALSE(hotKey.isEmpty());
    const struct
    {
        int macro;
        QString trigger;
        QString accessibility;
        bool enabled;
        const char* role;
    } cases[] = {
        {11, u"No Trigger"_qs, u"Plain"_qs, true, "Macro"},
        // The hot key is the second trigger and still the one shown.
        {12, hotKey, u"Keyed. "_qs + hotKey, true, "Macro"},
        {13, u"No Trigger"_qs, u"Switched Off"_qs, false, "Disabled Macro"},
        // The group's state is not the row's.
        {21, u"No Trigger"_qs, u"In Off Group"_qs, true, "Macro"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.macro);
        const auto row = Row(test.macro);
        EXPECT_FALSE(row->isFilteredMacroHolder());
        EXPECT_EQ(row->uid(), MacroRowUID(test.macro));
        EXPECT_EQ(row->macroViewListItem()->trigger(), test.trigger);
        EXPECT_EQ(row->viewListItemAccessibilityString(), test.accessibility);
        EXPECT_EQ(row->macroViewListItem()->itemEnabled(), test.enabled);
        EXPECT_EQ(row->viewListItemAccessibilityRoleDescription(), QString::fromLatin1(test.role));
    }
}

TEST_F(MacroViewListItemControllerTest, TheHolderCountsInTheSingularOnlyForOne)
{
    const auto holder =
        MacroViewListItemController::macroViewListFilteredMacroHolderItemControllerWithViewListController(mWindow);
    mRows.push_back(holder);
    EXPECT_TRUE(holder->isFilteredMacroHolder());
    EXPECT_EQ(holder->uid(), u"Filtered Macro Holder"_qs);
    EXPECT_EQ(holder->macroViewListItem()->title(), u"999 Hidden Macros"_qs);
    const struct
    {
        int64_t count;
        QString title;
    } cases[] = {{0, u"0 Hidden Macros"_qs}, {1, u"1 Hidden Macro"_qs}, {2, u"2 Hidden Macros"_qs}, {3, u"3 Hidden Macros"_qs}};
    for (const auto& test : cases)
    {
        holder->setFilteredMacroHolderFilteredMacroCount(test.count);
        EXPECT_EQ(holder->macroViewListItem()->title(), test.title);
        EXPECT_EQ(holder->accessibility(), test.title);
        EXPECT_FALSE(holder->macroViewListItem()->itemEnabled());
    }
}

TEST_F(MacroViewListItemControllerTest, TheSearchShowsMatchingRowsAndHidesTheRestAndGoneMacros)
{
    const auto plain = Row(11);
    const auto keyed = Row(12);
    const struct
    {
        const char* search;
        int plain;
        int keyed;
    } cases[] = {{"", 0, 0}, {"plain", 0, 1}, {"keyed", 1, 0}, {"nothing like it", 1, 1}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.search);
        StringSearcher searcher(QString::fromLatin1(test.search));
        plain->setDestinationIncludeStateBasedOnSearch(searcher);
        keyed->setDestinationIncludeStateBasedOnSearch(searcher);
        EXPECT_EQ(plain->view()->destinationIncludeState(), test.plain);
        EXPECT_EQ(keyed->view()->destinationIncludeState(), test.keyed);
    }
    // A macro that went away matches no term.
    plain->clearMacro();
    StringSearcher searcher(u"plain"_qs);
    plain->setDestinationIncludeStateBasedOnSearch(searcher);
    EXPECT_EQ(plain->view()->destinationIncludeState(), 1);
    EXPECT_EQ(plain->uid(), std::nullopt);
}

TEST_F(MacroViewListItemControllerTest, SelectAllPassesTheHolder)
{
    Row(11);
    Row(12);
    mRows.push_back(
        MacroViewListItemController::macroViewListFilteredMacroHolderItemControllerWithViewListController(mWindow));
    ViewList* list = mWindow->macrosViewList();
    list->swish(false);
    list->selectAll(nullptr);
    EXPECT_EQ(list->countOfSelectedViews(), 2);
    EXPECT_FALSE(mRows.back()->view()->selected());
}

TEST_F(MacroViewListItemControllerTest, ARowLeavingTheListIsReusedWithNothingOfItsFormerMacro)
{
    ViewList* list = mWindow->macrosViewList();
    std::weak_ptr<MacroViewListItemController> holder =
        MacroViewListItemController::macroViewListFilteredMacroHolderItemControllerWithViewListController(mWindow);
    // Counted once the row is taken: the window's set-up made spares, and the row may be one.
    const size_t sparesBefore = MacroViewListItemController::spareCount();
    list->swish(false);
    holder.lock()->view()->setDestinationIndex(7);
    holder.lock()->view()->setDestinationIncludeState(2);
    list->swish(false);
    ASSERT_FALSE(holder.expired()) << "the pool keeps the row";
    EXPECT_EQ(holder.lock()->view()->viewList(), nullptr);
    EXPECT_EQ(MacroViewListItemController::spareCount(), sparesBefore + 1);

    // Taken again (any spare may be taken: all of them are empty but this one) for a macro.
    MacroViewListItemController::cacheMacroViewListItemControllers(0);
    EXPECT_EQ(MacroViewListItemController::spareCount(), sparesBefore + 1);
    std::shared_ptr<MacroViewListItemController> reused;
    for (size_t i = 0; i <= sparesBefore && !reused; ++i)
    {
        auto row = Row(12);
        if (row == holder.lock())
            reused = row;
    }
    ASSERT_NE(reused, nullptr);
    EXPECT_FALSE(reused->isFilteredMacroHolder());
    EXPECT_EQ(reused->macroViewListItem()->title(), u"Keyed"_qs);
    EXPECT_TRUE(reused->macroViewListItem()->itemEnabled());
    EXPECT_EQ(reused->view()->destinationIndex(), 0) << "the place in the list it left";
    EXPECT_EQ(reused->view()->viewList(), list);
}

TEST_F(MacroViewListItemControllerTest, ARowOutOfSightIsFilledInWhenReadByAScreenReaderOrTheListOrWhenShown)
{
    const auto keyed = Row(12);
    const auto off = Row(13);
    const auto plain = Row(11);
    for (const auto& row : {keyed, off, plain})
        EXPECT_TRUE(row->macroViewListItem()->contentPending()) << "a row of a window not yet shown waits";
    EXPECT_GT(plain->view()->frame().height(), 0) << "its height is known at once";

    // A screen reader asking for the row gets its macro's name and trigger.
    const MMacro* macro = keyed->macro();
    const QString hotKey = macro->GetTriggerList()[1]->GetShortDescription();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(keyed->view());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Keyed. "_qs + hotKey);
    EXPECT_FALSE(keyed->macroViewListItem()->contentPending());

    // Filled in from the macro as it is when read: switched on and renamed while out of sight.
    MMacroSerializedObject::FindMacroByUID(MacroRowUID(13))->SetIsActive(true);
    MMacroSerializedObject::FindMacroByUID(MacroRowUID(13))->SetName(u"Switched On"_qs);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(off->view())->text(QAccessible::Description), u"Macro"_qs);
    EXPECT_EQ(off->macroViewListItem()->title(), u"Switched On"_qs);
    EXPECT_EQ(off->macroViewListItem()->typeAheadText(), u"Switched On"_qs);

    // Shown: the rows in sight are filled in before they draw.
    mWindow->window()->show();
    mWindow->macrosViewList()->swish(false);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return plain->view()->isVisible(); }));
    EXPECT_FALSE(plain->macroViewListItem()->contentPending());
    EXPECT_FALSE(plain->macroViewListItem()->image().isNull());
    // A row in sight follows a change of its macro at once.
    MMacroSerializedObject::FindMacroByUID(MacroRowUID(11))->SetIsActive(false);
    plain->doUpdateEnableDisplay();
    EXPECT_FALSE(plain->macroViewListItem()->contentPending());
    EXPECT_FALSE(plain->macroViewListItem()->itemEnabled());
}

TEST_F(MacroViewListItemControllerTest, PreMadeRowsJoinThePool)
{
    const size_t before = MacroViewListItemController::spareCount();
    MacroViewListItemController::cacheMacroViewListItemControllers(3);
    EXPECT_EQ(MacroViewListItemController::spareCount(), before + 3);
    Row(11);
    EXPECT_EQ(MacroViewListItemController::spareCount(), before + 2);
}
} // namespace
