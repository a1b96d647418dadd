// The recently edited and recently executed macro controls: where the back control goes, the
// history's limit and the macros other windows keep in it, the menus in recency or name order,
// the executed-macros order from the statistics, and the saved history.
#include <gtest/gtest.h>

#include <unordered_map>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSegmentedControl.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/RecentMacrosController.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
QString RecentUID(int n)
{
    return QStringLiteral("7EC00000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class RecentMacrosTest : public ::testing::Test, public RecentMacrosControllerDelegate, public RecentUsedMacrosControllerDelegate
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        TTriggerManagerDomain::CreateTriggerManagers();
        RecentMacrosController::ResetForTesting();
        RecentMacrosController::SetDisplayedMacroUIDsSource([this] { return mShownElsewhere; });
        QVPreferences::Remove(QVPreferences::kMacroHistorySavedHistoryID);
        QVPreferences::Remove(QVPreferences::kMacroHistoryMaxHistoryID);
        QVPreferences::Remove(QVPreferences::kMacroHistoryMaxUsedID);
    }
    void TearDown() override
    {
        mRecent.reset();
        mUsed.reset();
        mDomain.reset();
        HTimeSaved::SetReaderHook(nullptr);
        RecentMacrosController::SetDisplayedMacroUIDsSource({});
        RecentMacrosController::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kMacroHistorySavedHistoryID);
        QVPreferences::Remove(QVPreferences::kMacroHistoryMaxHistoryID);
        QVPreferences::Remove(QVPreferences::kMacroHistoryMaxUsedID);
        TTriggerManagerDomain::Terminate();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    // Macros 1 … count named "M01" …; names listed in `names` replace them by index.
    void Load(int count, const std::unordered_map<int, QString>& names = {})
    {
        QVariantList macros;
        for (int n = 1; n <= count; ++n)
            macros.append(QVariantMap{
                {QStringLiteral("UID"), RecentUID(n)},
                {QStringLiteral("Name"), names.contains(n) ? names.at(n) : QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'))},
                {QStringLiteral("Actions"), QVariantList()},
                {QStringLiteral("Triggers"), QVariantList()}});
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{QVariantMap{{QStringLiteral("UID"), RecentUID(1000)},
                                                  {QStringLiteral("Name"), u"Group"_qs},
                                                  {QStringLiteral("Macros"), macros}}}}},
            std::nullopt);
        mControl = std::make_unique<QVSegmentedControl>();
        mControl->setSegmentCount(1);
        mRecent = std::make_unique<RecentMacrosController>(mControl.get(), this);
        mRecent->awakeFromNib();
        mUsedControl = std::make_unique<QVSegmentedControl>();
        mUsedControl->setSegmentCount(1);
        mUsed = std::make_unique<RecentUsedMacrosController>(mUsedControl.get(), this);
        mUsed->awakeFromNib();
    }
    void Show(std::optional<int> n)
    {
        mShown = n ? std::optional<QString>(RecentUID(*n)) : std::nullopt;
        mRecent->selectionChanged(mShown);
    }
    static QStringList Titles(QVMenu* menu)
    {
        QStringList titles;
        for (QVMenuItem* item : menu->items())
            titles.append(item->title());
        return titles;
    }

    std::optional<QString> recentMacrosControllerCurrentMacro() override { return mShown; }
    void recentMacrosControllerSelectMacroUID(const QString& uid) override { mSelected.append(uid); }
    void recentUsedMacrosControllerSelectMacroUID(const QString& uid) override { mSelected.append(uid); }

    std::unique_ptr<MMacroDomain> mDomain;
    std::unique_ptr<QVSegmentedControl> mControl;
    std::unique_ptr<QVSegmentedControl> mUsedControl;
    std::unique_ptr<RecentMacrosController> mRecent;
    std::unique_ptr<RecentUsedMacrosController> mUsed;
    std::optional<QString> mShown;
    QStringList mShownElsewhere;
    QStringList mSelected;
};

TEST_F(RecentMacrosTest, TheBackControlSkipsTheMacroShownNow)
{
    Load(3);
    const struct
    {
        const char* name;
        std::vector<int> visits;
        std::optional<int> shownAfter;
        std::optional<int> target;
    } cases[] = {
        {"A, B, C with C shown", {1, 2, 3}, 3, 2},
        {"A, B, C with nothing single shown", {1, 2, 3}, std::nullopt, 3},
        {"a single entry, shown", {1}, 1, std::nullopt},
        // A visit again moves the macro to the end instead of adding it twice.
        {"A, B, A with A shown", {1, 2, 1}, 1, 2},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecentMacrosController::ResetForTesting();
        for (int n : test.visits)
            Show(n);
        Show(test.shownAfter);
        mShown = test.shownAfter ? std::optional<QString>(RecentUID(*test.shownAfter)) : std::nullopt;
        mSelected.clear();
        mRecent->doHistory();
        if (test.target)
        {
            EXPECT_TRUE(mControl->isEnabled());
            EXPECT_EQ(mSelected, QStringList{RecentUID(*test.target)});
        }
        else
        {
            EXPECT_FALSE(mControl->isEnabled());
            EXPECT_TRUE(mSelected.isEmpty());
        }
    }
}

TEST_F(RecentMacrosTest, AFullHistoryKeepsTheLatestAndWhatOtherWindowsShow)
{
    Load(25);
    ASSERT_EQ(RecentMacrosController::maxHistory(), 20u);
    mShownElsewhere = {RecentUID(2)};
    for (int n = 1; n <= 25; ++n)
        Show(n);
    QStringList expected{RecentUID(2)};
    for (int n = 6; n <= 25; ++n)
        expected.append(RecentUID(n));
    EXPECT_EQ(RecentMacrosController::history(), expected);
}

TEST_F(RecentMacrosTest, TheLimitComesFromThePreferences)
{
    QVPreferences::Set(QVPreferences::kMacroHistoryMaxHistoryID, uint32_t(3));
    Load(5);
    for (int n = 1; n <= 5; ++n)
        Show(n);
    EXPECT_EQ(RecentMacrosController::history(), (QStringList{RecentUID(3), RecentUID(4), RecentUID(5)}));
}

TEST_F(RecentMacrosTest, OptionWhileEitherMenuOpensListsByName)
{
    Load(3, {{1, u"charlie"_qs}, {2, u"Alpha"_qs}, {3, u"bravo"_qs}, });
    // Executed latest first: Alpha, then charlie; bravo never.
    HTimeSaved::SetReaderHook(
        [](const QString& uid) -> std::optional<HTimeSaved::Entry>
        {
            HTimeSaved::Entry entry;
            entry.lastExecuted = uid == RecentUID(2) ? 500 : uid == RecentUID(1) ? 100 : 0;
            return entry;
        });
    Show(2);
    Show(3);
    Show(1);
    Show(std::nullopt);
    QVMenu menu;
    const struct
    {
        const char* name;
        uint64_t modifiers;
        QStringList history;
        QStringList used;
    } cases[] = {
        {"by recency", 0, {u"charlie"_qs, u"bravo"_qs, u"Alpha"_qs}, {u"Alpha"_qs, u"charlie"_qs, u"bravo"_qs}},
        {"Option: by name", kCocoaOption, {u"Alpha"_qs, u"bravo"_qs, u"charlie"_qs},
         {u"Alpha"_qs, u"bravo"_qs, u"charlie"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        mRecent->historyMenuNeedsUpdate(&menu, test.modifiers);
        EXPECT_EQ(Titles(&menu), test.history);
        mUsed->usedMenuNeedsUpdate(&menu, test.modifiers);
        EXPECT_EQ(Titles(&menu), test.used);
    }
    // A chosen item names its macro by UID.
    mSelected.clear();
    mUsed->doSelectMacroMenuItem(menu.items().front());
    EXPECT_EQ(mSelected, QStringList{RecentUID(2)});
}

TEST_F(RecentMacrosTest, TheHistoryMenuLeavesOutTheShownMacroAndDeletedOnes)
{
    Load(3);
    Show(1);
    Show(2);
    Show(3);
    MMacro* deleted = MMacroSerializedObject::FindMacroByUID(RecentUID(1));
    ASSERT_NE(deleted, nullptr);
    deleted->GetOwningGroup()->RemoveMacro(deleted);
    delete deleted;
    QVMenu menu;
    mRecent->historyMenuNeedsUpdate(&menu, 0);
    EXPECT_EQ(Titles(&menu), QStringList{u"M02"_qs});
    mRecent->validateEntries();
    EXPECT_EQ(RecentMacrosController::history(), (QStringList{RecentUID(2), RecentUID(3)}));
}

TEST_F(RecentMacrosTest, WithNothingExecutedTheUsedControlGoesToTheFirstByName)
{
    Load(25, {{7, u"Aardvark"_qs}});
    EXPECT_TRUE(mUsed->usedEnabled());
    mUsed->doUsed();
    EXPECT_EQ(mSelected, QStringList{RecentUID(7)});
    QVMenu menu;
    mUsed->usedMenuNeedsUpdate(&menu, 0);
    QStringList expected{u"Aardvark"_qs};
    for (int n = 1; n <= 20; ++n)
        if (n != 7)
            expected.append(QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0')));
    expected = expected.mid(0, 20);
    EXPECT_EQ(Titles(&menu), expected);
}

TEST_F(RecentMacrosTest, ControllersWithoutTheirSegmentedControlStillWakeAndFillTheirMenus)
{
    Load(3);
    RecentMacrosController recent(nullptr, this);
    recent.awakeFromNib();
    RecentUsedMacrosController used(nullptr, this);
    used.awakeFromNib();
    QVMenu menu;
    used.usedMenuNeedsUpdate(&menu, 0);
    EXPECT_EQ(Titles(&menu), (QStringList{u"M01"_qs, u"M02"_qs, u"M03"_qs}));
}

TEST_F(RecentMacrosTest, TheHistoryIsSavedOnlyWhenItHoldsAMacro)
{
    Load(2);
    QVPreferences::Set(QVPreferences::kMacroHistorySavedHistoryID, QVariant(QVariantList{RecentUID(2)}));
    RecentMacrosController::ResetForTesting();
    RecentMacrosController::save();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kMacroHistorySavedHistoryID), QVariantList{RecentUID(2)});
    // The next launch loads it once; the window's visits follow it.
    RecentMacrosController::load();
    Show(1);
    RecentMacrosController::save();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kMacroHistorySavedHistoryID),
              (QVariantList{RecentUID(2), RecentUID(1)}));
}

TEST_F(RecentMacrosTest, TheSelectMacroMenuCombinesBothListsByName)
{
    Load(3, {{1, u"Zed"_qs}, {2, u"Echo"_qs}, {3, u"Kilo"_qs}});
    HTimeSaved::SetReaderHook(
        [](const QString& uid) -> std::optional<HTimeSaved::Entry>
        {
            HTimeSaved::Entry entry;
            entry.lastExecuted = uid == RecentUID(3) ? 100 : 0;
            return entry;
        });
    Show(1);
    Show(2);
    QVMenu menu;
    menu.addItemWithTitle(u"Existing"_qs, QByteArray());
    // Echo is shown now and stays out.
    mRecent->fillSelectMacroMenu(&menu);
    EXPECT_EQ(Titles(&menu), (QStringList{u"Existing"_qs, u"Kilo"_qs, u"Zed"_qs}));
}
} // namespace
