// The Macros window's macro list: the rows of the selected groups in the window's sort order,
// the search hiding rows behind the filtered-macro holder, commands seeing through the holder,
// the macro editor kept across a search, the rebuild that a time-dependent search schedules on
// the clock, the re-sort after new statistics, the header buttons and the find commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "LogTestSupport.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupMenuController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroMenuController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"

namespace
{
QString MacroListUID(int n)
{
    return QStringLiteral("6C0E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

Platform::TestClock& MacroListClock()
{
    return static_cast<Platform::TestClock&>(*Platform::Clock::Current());
}

struct MacroListMacro
{
    int n;
    QString name;
    bool active = true;
    // Seconds before now.
    double age = 0;
};

QVariantMap MacroListGroup(const QString& name, int n, const std::vector<MacroListMacro>& macros)
{
    const double now = Platform::Clock::Get().AbsoluteTime();
    QVariantList list;
    for (const MacroListMacro& macro : macros)
    {
        QVariantMap entry{{QStringLiteral("UID"), MacroListUID(macro.n)},
                          {QStringLiteral("Name"), macro.name},
                          {QStringLiteral("CreationDate"), now - macro.age},
                          {QStringLiteral("Actions"), QVariantList()},
                          {QStringLiteral("Triggers"), QVariantList()}};
        if (!macro.active)
            entry.insert(QStringLiteral("IsActive"), false);
        list.append(entry);
    }
    return {{QStringLiteral("UID"), MacroListUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Macros"), list}};
}

QVariantMap MacroListSmartGroup(const QString& name, int n, const QString& search)
{
    return {{QStringLiteral("UID"), MacroListUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("SearchStrings"), QVariantList{search}}};
}

// The "Work" group: ages give the creation order Archive (oldest) … Mail Check (newest).
const std::vector<MacroListMacro> kWorkMacros{
    {11, u"Mail Check"_qs, true, 1000}, {12, u"Mail Send"_qs, true, 2000}, {13, u"Backup"_qs, true, 3000},
    {14, u"Calendar"_qs, true, 4000},   {15, u"Deploy"_qs, false, 5000},   {16, u"Archive"_qs, false, 6000}};

class MacrosWindowMacroListTest : public ::testing::Test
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
        MacrosWindowController::setLastSearchForTesting(QString());
    }
    void TearDown() override
    {
        delete mWindow;
        mDomain.reset();
        HTimeSaved::SetReaderHook(nullptr);
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    MacrosWindowController* Open(const QVariantList& groups)
    {
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        mWindow =
            MacrosWindowController::Create(QVariantMap{{QStringLiteral("ShowDisabledMacroGroups"), true}});
        return mWindow;
    }
    MacrosWindowController* OpenWork()
    {
        return Open({MacroListGroup(u"Work"_qs, 1, kWorkMacros),
                     MacroListSmartGroup(u"Mails"_qs, 2, u"mail"_qs),
                     MacroListSmartGroup(u"All Macros"_qs, 3, u"all:"_qs),
                     MacroListGroup(u"Other"_qs, 4, {{41, u"Zulu"_qs}})});
    }

    std::shared_ptr<MacroGroupViewListItemController> GroupRow(int n) const
    {
        for (auto& controller : mWindow->groupControllers())
            if (controller->storedUID() == MacroListUID(n))
                return controller;
        return nullptr;
    }
    void SelectGroups(std::initializer_list<int> groups)
    {
        MacrosWindowController::GroupControllers rows;
        for (int n : groups)
            rows.push_back(GroupRow(n));
        mWindow->setSelectedGroupControllers(rows);
        mWindow->reloadMacros(false);
    }
    void Search(const QString& text)
    {
        mWindow->searchField()->setStringValue(text);
        mWindow->reloadMacros(true);
    }

    // The titles of the shown rows, in list order.
    QStringList Shown() const
    {
        QStringList titles;
        for (ViewListItem* row : mWindow->macrosViewList()->visibleSubviews())
            titles.append(static_cast<MacroViewListItem*>(row)->title());
        return titles;
    }
    static QStringList Names(const MacrosWindowController::MacroControllers& controllers)
    {
        QStringList names;
        for (const auto& controller : controllers)
            names.append(controller->macroViewListItem()->title());
        return names;
    }
    std::shared_ptr<MacroViewListItemController> MacroRow(const QString& title) const
    {
        for (auto& controller : mWindow->macroControllers())
            if (controller->macroViewListItem()->title() == title)
                return controller;
        return nullptr;
    }

    std::unique_ptr<MMacroDomain> mDomain;
    MacrosWindowController* mWindow = nullptr;
};

TEST_F(MacrosWindowMacroListTest, TheSelectedGroupsMacrosShowOnceInTheWindowsSortOrder)
{
    ASSERT_NE(OpenWork(), nullptr);
    const QStringList byName{u"Archive"_qs, u"Backup"_qs,     u"Calendar"_qs,
                             u"Deploy"_qs,  u"Mail Check"_qs, u"Mail Send"_qs};
    const QStringList enabledFirst{u"Backup"_qs,    u"Calendar"_qs, u"Mail Check"_qs,
                                   u"Mail Send"_qs, u"Archive"_qs,  u"Deploy"_qs};
    const struct
    {
        const char* kind;
        bool disabledToBottom;
        QStringList expected;
    } cases[] = {
        {"Name", false, byName},
        // Only the macro's own flag counts; within each state the kind's order holds.
        {"Name", true, enabledFirst},
        {"Creation",
         false,
         {u"Mail Check"_qs, u"Mail Send"_qs, u"Backup"_qs, u"Calendar"_qs, u"Deploy"_qs, u"Archive"_qs}},
        {"Creation",
         true,
         {u"Mail Check"_qs, u"Mail Send"_qs, u"Backup"_qs, u"Calendar"_qs, u"Deploy"_qs, u"Archive"_qs}},
        {"Enabled", false, enabledFirst},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.kind) + (test.disabledToBottom ? " disabled to bottom" : ""));
        delete mWindow;
        mWindow = MacrosWindowController::Create(
            {{QStringLiteral("ShowDisabledMacroGroups"), true},
             {QStringLiteral("SortMacros"), QString::fromLatin1(test.kind)},
             {QStringLiteral("SortDisabledMacrosToBottom"), test.disabledToBottom}});
        ASSERT_NE(mWindow, nullptr);
        // The group and the smart group matching two of its macros: each macro once.
        SelectGroups({1, 2});
        EXPECT_EQ(Shown(), test.expected);
        EXPECT_EQ(mWindow->macroControllers().size(), size_t(test.expected.size()));
    }
}

TEST_F(MacrosWindowMacroListTest, EqualNamesKeepTheirSerialOrderAndNumbersSortByValue)
{
    // Loaded in this order, so the serial numbers follow it.
    ASSERT_NE(Open({MacroListGroup(u"Numbers"_qs, 1,
                                   {{11, u"Macro 10"_qs},
                                    {12, u"Twin"_qs},
                                    {13, u"macro 9"_qs},
                                    {14, u"Twin"_qs},
                                    {15, u"Éclair"_qs},
                                    {16, u"Eclair"_qs}})}),
              nullptr);
    for (const char* kind : {"Name", "Trigger"})
    {
        SCOPED_TRACE(kind);
        delete mWindow;
        mWindow = MacrosWindowController::Create({{QStringLiteral("SortMacros"), QString::fromLatin1(kind)}});
        ASSERT_NE(mWindow, nullptr);
        SelectGroups({1});
        EXPECT_EQ(Shown(), (QStringList{u"Eclair"_qs, u"Éclair"_qs, u"macro 9"_qs, u"Macro 10"_qs, u"Twin"_qs,
                                        u"Twin"_qs}));
        QStringList inOrder;
        for (ViewListItem* row : mWindow->macrosViewList()->visibleSubviews())
            if (static_cast<MacroViewListItem*>(row)->title() == u"Twin"_qs)
                inOrder.append(
                    std::dynamic_pointer_cast<MacroViewListItemController>(row->controller())->storedUID());
        EXPECT_EQ(inOrder, (QStringList{MacroListUID(12), MacroListUID(14)}));
    }
}

TEST_F(MacrosWindowMacroListTest, TheWindowPreMakesARowPerMacroThatTheFirstListTakes)
{
    const size_t before = MacroViewListItemController::spareCount();
    ASSERT_NE(OpenWork(), nullptr);
    // The group list takes the focus and selects its first row, whose macros the first list
    // shows in rows made beforehand: a row per macro of the file, the rest left spare.
    const size_t shown = size_t(mWindow->macrosViewList()->allSubviews().size());
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(MacroViewListItemController::spareCount(), before + 7 - shown);
}

TEST_F(MacrosWindowMacroListTest, ChoosingGroupsRebuildsTheMacroListByItself)
{
    ASSERT_NE(OpenWork(), nullptr);
    // Only the group list's selection changes; the list it chooses follows without being asked.
    mWindow->setSelectedGroupControllers({GroupRow(4)});
    EXPECT_EQ(Shown(), QStringList{u"Zulu"_qs});
    mWindow->setSelectedGroupControllers({GroupRow(1), GroupRow(4)});
    EXPECT_TRUE(Shown().contains(u"Zulu"_qs));
    EXPECT_TRUE(Shown().contains(u"Backup"_qs));
    // A change of the macro selection alone leaves the rows as they are.
    const QStringList before = Shown();
    mWindow->macrosViewList()->setSingleSelectedView(MacroRow(u"Backup"_qs)->view());
    EXPECT_EQ(Shown(), before);
}

TEST_F(MacrosWindowMacroListTest, ARebuildRedrawsARowsIconOnlyWhenItChanged)
{
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    const auto row = MacroRow(u"Backup"_qs);
    ASSERT_NE(row, nullptr);
    const QImage enabled = row->macroViewListItem()->image();
    ASSERT_FALSE(enabled.isNull());
    // The same icon: the row keeps the very image it had.
    mWindow->reloadMacros(false);
    EXPECT_EQ(row->macroViewListItem()->image().cacheKey(), enabled.cacheKey());
    // Switched off, the icon dims; switched on again, it is the enabled one.
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(MacroListUID(13));
    macro->SetIsActive(false);
    mWindow->reloadMacros(false);
    EXPECT_NE(row->macroViewListItem()->image(), enabled);
    macro->SetIsActive(true);
    mWindow->reloadMacros(false);
    EXPECT_EQ(row->macroViewListItem()->image(), enabled);
}

TEST_F(MacrosWindowMacroListTest, SortCommandsReloadOnlyForANewKindAndMarkTheHeaderButtons)
{
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    QVButton* name = mWindow->sortMacrosByNameButton();
    QVButton* trigger = mWindow->sortMacrosByTriggerButton();
    ASSERT_TRUE(name && trigger);
    const auto header = [](QVButton* button)
    { return std::make_pair(button->property("imageName").toString(), button->isEnabled()); };
    EXPECT_EQ(header(name), std::make_pair(u"TriangleDownTemplate"_qs, false));
    EXPECT_EQ(header(trigger), std::make_pair(u"TriangleDownHollowTemplate"_qs, true));

    // The current kind again changes nothing: the new search text waits for a real reload.
    mWindow->searchField()->setStringValue(u"backup"_qs);
    mWindow->doSortMacrosByName();
    EXPECT_EQ(Shown().size(), 6);

    mWindow->doSortMacrosByTrigger();
    EXPECT_EQ(mWindow->sortMacros(), 1);
    EXPECT_EQ(header(name), std::make_pair(u"TriangleDownHollowTemplate"_qs, true));
    EXPECT_EQ(header(trigger), std::make_pair(u"TriangleDownTemplate"_qs, false));
    EXPECT_EQ(Shown(), (QStringList{u"Backup"_qs, u"5 Hidden Macros"_qs}));
    EXPECT_EQ(mWindow->settings().value(u"SortMacros"_qs), u"Trigger"_qs);

    // The header button is the command.
    mWindow->searchField()->setStringValue(QString());
    name->performClick(nullptr);
    EXPECT_EQ(mWindow->sortMacros(), 0);
    mWindow->doSortDisabledMacrosToBottom();
    EXPECT_EQ(Shown().last(), u"Deploy"_qs);
    EXPECT_TRUE(mWindow->settings().value(u"SortDisabledMacrosToBottom"_qs).toBool());
}

TEST_F(MacrosWindowMacroListTest, TheSearchHidesRowsBehindTheHolderWhichStandsForThem)
{
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    Search(u"-mail -deploy"_qs);
    EXPECT_EQ(Shown(), (QStringList{u"Archive"_qs, u"Backup"_qs, u"Calendar"_qs, u"3 Hidden Macros"_qs}));
    MacroViewListItemController* holder = mWindow->filteredMacroHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->view()->destinationIndex(), MacrosWindowController::kFilteredMacroHolderIndex);
    // The hidden rows stay in the list.
    EXPECT_EQ(mWindow->macroControllers().size(), 7u);

    // Selected, the holder is the hidden macros to every command on the selection.
    mWindow->macrosViewList()->setSingleSelectedView(holder->view());
    EXPECT_EQ(Names(mWindow->selectedMacroViewControllersIncludingFiltered()),
              (QStringList{u"Deploy"_qs, u"Mail Check"_qs, u"Mail Send"_qs}));
    EXPECT_EQ(mWindow->selectedMacros(), (QStringList{MacroListUID(15), MacroListUID(11), MacroListUID(12)}));
    EXPECT_EQ(Names(mWindow->allMacroViewControllersIncludingFiltered()),
              (QStringList{u"Archive"_qs, u"Backup"_qs, u"Calendar"_qs, u"Deploy"_qs, u"Mail Check"_qs,
                           u"Mail Send"_qs}));
    const QString page = mWindow->displayContentForFilteredMacroHolder();
    EXPECT_TRUE(page.contains(u"3 Hidden Macros</h1>"_qs)) << page.toStdString();
    const qsizetype deploy = page.indexOf(u">Deploy<"_qs), check = page.indexOf(u">Mail Check<"_qs),
                    send = page.indexOf(u">Mail Send<"_qs);
    EXPECT_TRUE(deploy > 0 && deploy < check && check < send) << page.toStdString();
    EXPECT_FALSE(page.contains(u">Backup<"_qs));

    // Cleared: the rows come back and the holder hides; the same holder serves the next search.
    Search(QString());
    EXPECT_EQ(Shown(), (QStringList{u"Archive"_qs, u"Backup"_qs, u"Calendar"_qs, u"Deploy"_qs,
                                    u"Mail Check"_qs, u"Mail Send"_qs}));
    EXPECT_TRUE(holder->view()->isRowHidden());
    Search(u"zulu"_qs);
    EXPECT_EQ(mWindow->filteredMacroHolder(), holder);
    EXPECT_EQ(Shown(), QStringList{u"6 Hidden Macros"_qs});
}

TEST_F(MacrosWindowMacroListTest, TheEditorKeepsAMacroTheSearchHidesAndHearsOfSearchChangesOnce)
{
    struct CountingEditor : MacroEditDetailController
    {
        using MacroEditDetailController::MacroEditDetailController;
        void updateForSearchChanged(StringSearcher&) override { ++updates; }
        int updates = 0;
    };
    ASSERT_NE(OpenWork(), nullptr);
    auto owned = std::make_unique<CountingEditor>(mWindow);
    CountingEditor* editor = owned.get();
    mWindow->setMacroEditDetailController(std::move(owned));
    SelectGroups({1});
    mWindow->showMacroEditDetail();
    editor->setMacro(MMacroSerializedObject::FindMacroByUID(MacroListUID(11)));

    Search(u"mail"_qs);
    EXPECT_EQ(editor->updates, 1);
    // The same search again is no change.
    mWindow->reloadMacros(false);
    EXPECT_EQ(editor->updates, 1);
    // A search that hides the edited macro leaves the editor with it, and tells it nothing.
    Search(u"backup"_qs);
    EXPECT_EQ(editor->updates, 1);
    EXPECT_TRUE(mWindow->isMacroEditDetail());
    EXPECT_EQ(editor->macro(), MMacroSerializedObject::FindMacroByUID(MacroListUID(11)));

    // A deleted macro loses its row, and the editor showing it hides.
    Search(QString());
    MMacro* edited = MMacroSerializedObject::FindMacroByUID(MacroListUID(11));
    edited->GetOwningGroup()->DeleteMacro(edited);
    mWindow->reloadMacros(false);
    EXPECT_FALSE(Shown().contains(u"Mail Check"_qs));
    EXPECT_FALSE(mWindow->isMacroEditDetail());
}

TEST_F(MacrosWindowMacroListTest, ATimeDependentSearchRebuildsTheListWhenAMatchAges)
{
    constexpr double kDay = 86400;
    const struct
    {
        const char* name;
        int group;
        QString search;
        QStringList afterFirst;
    } cases[] = {
        {"a time term in the search", 1, u"created:1d"_qs, {u"One Hour"_qs, u"1 Hidden Macro"_qs}},
        {"a time-dependent smart group, empty search", 2, QString(), {u"One Hour"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Every case starts from macros one and two hours old.
        delete mWindow;
        mWindow = nullptr;
        mDomain.reset();
        ASSERT_NE(Open({MacroListGroup(u"Fresh"_qs, 1,
                                       {{11, u"One Hour"_qs, true, 3600}, {12, u"Two Hours"_qs, true, 7200}}),
                        MacroListSmartGroup(u"Today"_qs, 2, u"created:1d"_qs)}),
                  nullptr);
        mWindow->searchField()->setStringValue(test.search);
        SelectGroups({test.group});
        EXPECT_TRUE(mWindow->filterReloadTimeSensitive());
        EXPECT_EQ(Shown().mid(0, 2), (QStringList{u"One Hour"_qs, u"Two Hours"_qs}));

        // Not before the older match ages out plus the slack.
        MacroListClock().Advance(kDay - 7200 + 0.1);
        PerformCoalesced::WaitForQueue();
        TestSupport::RunPendingEvents();
        EXPECT_TRUE(Shown().contains(u"Two Hours"_qs));
        MacroListClock().Advance(0.2);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !Shown().contains(u"Two Hours"_qs); }));
        EXPECT_EQ(Shown(), test.afterFirst);
        // The rebuild scheduled the next one, for the younger match.
        MacroListClock().Advance(3600.2);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !Shown().contains(u"One Hour"_qs); }));
    }
}

TEST_F(MacrosWindowMacroListTest, ADoubleClickedMacroRowIsSelectedAloneForRenamingAndTheHolderIgnoresIt)
{
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    Search(u"mail"_qs);
    mWindow->filteredMacroHolder()->viewListItemDidDoubleClick();
    EXPECT_TRUE(mWindow->macrosViewList()->selectedViews().isEmpty());
    MacroRow(u"Mail Send"_qs)->viewListItemDidDoubleClick();
    ASSERT_EQ(mWindow->macrosViewList()->selectedViews().size(), 1);
    EXPECT_EQ(mWindow->macrosViewList()->selectedViews().front(), MacroRow(u"Mail Send"_qs)->view());
    // The row is selected for renaming.
    EXPECT_TRUE(mWindow->editState());
    // A row whose macro is gone ignores it.
    const auto check = MacroRow(u"Mail Check"_qs);
    MMacro* macro = check->macro();
    macro->GetOwningGroup()->DeleteMacro(macro);
    check->viewListItemDidDoubleClick();
    EXPECT_EQ(mWindow->macrosViewList()->selectedViews().front(), MacroRow(u"Mail Send"_qs)->view());
}

TEST_F(MacrosWindowMacroListTest, AFilterRequestSearchesTheShownGroupsOrAllMacros)
{
    ASSERT_NE(OpenWork(), nullptr);
    mWindow->window()->show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->window()->isVisible(); }));
    SelectGroups({1});
    mWindow->setMacrosFilter(u"backup"_qs);
    EXPECT_EQ(mWindow->searchText(), u"backup"_qs);
    EXPECT_EQ(qvr::realFirstResponder(mWindow->window()), mWindow->searchField());
    EXPECT_EQ(Shown(), (QStringList{u"Backup"_qs, u"5 Hidden Macros"_qs}));
    // In all macros: the all-macros group alone, the other group's macro found too.
    SelectGroups({4});
    mWindow->setAllMacrosFilter(u"u"_qs);
    EXPECT_EQ(mWindow->groupsViewList()->selectedViews(), QList<ViewListItem*>{GroupRow(3)->view()});
    EXPECT_EQ(Shown(), (QStringList{u"Backup"_qs, u"Zulu"_qs, u"5 Hidden Macros"_qs}));
}

TEST_F(MacrosWindowMacroListTest, TypingIntoEitherListSelectsTheRowItsNameBegins)
{
    ASSERT_NE(OpenWork(), nullptr);
    ASSERT_TRUE(TestSupport::ActivateForTest(mWindow->window()));
    SelectGroups({1});
    const struct
    {
        ViewList* list;
        const char* typed;
        QString selected;
    } cases[] = {{mWindow->macrosViewList(), "ca", u"Calendar"_qs},
                 {mWindow->macrosViewList(), "mail s", u"Mail Send"_qs},
                 {mWindow->groupsViewList(), "ot", u"Other"_qs}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.typed);
        mWindow->window()->makeFirstResponder(test.list);
        test.list->typeAhead().clear();
        QTest::keyClicks(test.list, QString::fromLatin1(test.typed));
        ASSERT_EQ(test.list->selectedViews().size(), 1);
        EXPECT_EQ(static_cast<MacroViewListItem*>(test.list->selectedViews().front())->title(), test.selected);
    }
}

TEST_F(MacrosWindowMacroListTest, UseSelectionForFindSearchesTheSelectedTextOfAnEditorField)
{
    ASSERT_NE(OpenWork(), nullptr);
    mWindow->window()->show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->window()->isVisible(); }));
    SelectGroups({1});
    // An editable field of the editor with "Send" of its text selected.
    auto* field = new ActionOnChangeTextField(QRectF(10, 10, 200, 22), mWindow->macroEditDetailScrollView());
    field->setStringValue(u"Mail Send now"_qs);
    field->show();
    mWindow->window()->makeFirstResponder(field);
    field->setSelectedRange(QVRange(5, 4));
    ASSERT_EQ(qvr::realFirstResponder(mWindow->window()), field);
    EXPECT_EQ(mWindow->getSelectionForFind(), u"Send"_qs);
    EXPECT_TRUE(mWindow->canDoUseSelectionForFind());
    mWindow->doUseSelectionForFind();
    EXPECT_EQ(mWindow->searchText(), u"Send"_qs);
    EXPECT_EQ(Shown(), (QStringList{u"Mail Send"_qs, u"5 Hidden Macros"_qs}));

    // Nothing selected, or the focus in the search field: nothing to use.
    mWindow->window()->makeFirstResponder(field);
    field->setSelectedRange(QVRange(0, 0));
    EXPECT_FALSE(mWindow->canDoUseSelectionForFind());
    mWindow->window()->makeFirstResponder(mWindow->searchField());
    EXPECT_EQ(mWindow->getSelectionForFind(), std::nullopt);
}

TEST_F(MacrosWindowMacroListTest, ARightClickOpensTheRowsMenuForTheSelectionItIsInOrItselfAlone)
{
    ASSERT_NE(OpenWork(), nullptr);
    mWindow->window()->show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->window()->isVisible(); }));
    SelectGroups({1});
    ViewList* list = mWindow->macrosViewList();
    list->setSelectedViews({MacroRow(u"Backup"_qs)->view(), MacroRow(u"Calendar"_qs)->view()});
    const auto rightClick = [](MacrosWindowListRowController& row)
    {
        QWidget* widget = row.view();
        QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(10, widget->height() / 2));
        QVMenu* menu = row.viewListItemContextualMenu();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([menu] { return menu->isVisible(); }));
        menu->close();
    };
    const auto names = [](const ViewListControllers& controllers)
    {
        QStringList titles;
        for (const auto& controller : controllers)
            titles.append(static_cast<MacroViewListItem*>(controller->view())->title());
        return titles;
    };
    // On a selected row: the whole selection, and the selection stays.
    rightClick(*MacroRow(u"Calendar"_qs));
    EXPECT_EQ(names(MacroMenuController::sharedMacroMenuController().lastControllers()),
              (QStringList{u"Backup"_qs, u"Calendar"_qs}));
    // On another row: that row alone.
    rightClick(*MacroRow(u"Deploy"_qs));
    EXPECT_EQ(names(MacroMenuController::sharedMacroMenuController().lastControllers()),
              QStringList{u"Deploy"_qs});
    EXPECT_EQ(list->countOfSelectedViews(), 2);
    // A group row asks the group menu's controller.
    rightClick(*GroupRow(4));
    EXPECT_EQ(names(MacroGroupMenuController::sharedMacroGroupMenuController().lastControllers()),
              QStringList{u"Other"_qs});
}

TEST_F(MacrosWindowMacroListTest, ARebuildWhileASelectionIsRestoredChangesNothing)
{
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    mWindow->setDeferReloadMacros(true);
    Search(u"backup"_qs);
    EXPECT_EQ(Shown().size(), 6);
    mWindow->setDeferReloadMacros(false);
    mWindow->reloadMacros(false);
    EXPECT_EQ(Shown(), (QStringList{u"Backup"_qs, u"5 Hidden Macros"_qs}));
}

TEST_F(MacrosWindowMacroListTest, MacrosToSelectThatTheSearchHidesClearTheSearchFirst)
{
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    Search(u"backup"_qs);
    mWindow->setSelectMacros({MacroListUID(11)});
    mWindow->reloadMacros(false);
    EXPECT_EQ(mWindow->searchText(), QString());
    EXPECT_EQ(Shown().size(), 6);
    ASSERT_EQ(mWindow->macrosViewList()->selectedViews().size(), 1);
    EXPECT_EQ(static_cast<MacroViewListItem*>(mWindow->macrosViewList()->selectedViews().front())->title(),
              u"Mail Check"_qs);

    // Macros the search shows keep it.
    Search(u"mail"_qs);
    mWindow->setSelectMacros({MacroListUID(12)});
    mWindow->reloadMacros(false);
    EXPECT_EQ(mWindow->searchText(), u"mail"_qs);
}

TEST_F(MacrosWindowMacroListTest, NewStatisticsReSortOnlyUnderTheirKindsAndMoveRowsOnlyOnAChange)
{
    std::unordered_map<QString, double> executed{{MacroListUID(11), 300}, {MacroListUID(13), 200}};
    HTimeSaved::SetReaderHook(
        [&executed](const QString& uid) -> std::optional<HTimeSaved::Entry>
        {
            HTimeSaved::Entry entry;
            entry.lastExecuted = executed.contains(uid) ? executed[uid] : 0;
            return entry;
        });
    ASSERT_NE(OpenWork(), nullptr);
    SelectGroups({1});
    Search(u"-deploy"_qs);
    const QStringList byName{u"Archive"_qs,    u"Backup"_qs,    u"Calendar"_qs,
                             u"Mail Check"_qs, u"Mail Send"_qs, u"1 Hidden Macro"_qs};
    EXPECT_EQ(Shown(), byName);
    // Under Name new statistics move nothing.
    executed[MacroListUID(14)] = 500;
    mWindow->doResortForMacroStatsChanged();
    EXPECT_EQ(Shown(), byName);

    mWindow->doSortMacrosByExecution();
    const QStringList byExecution{u"Calendar"_qs, u"Mail Check"_qs, u"Backup"_qs,
                                  u"Archive"_qs,  u"Mail Send"_qs,  u"1 Hidden Macro"_qs};
    EXPECT_EQ(Shown(), byExecution);
    // Statistics that keep the order move no row.
    executed[MacroListUID(11)] = 400;
    EXPECT_FALSE(mWindow->resortMacros());
    // A change of order moves the rows; the holder stays last.
    executed[MacroListUID(12)] = 900;
    mWindow->doResortForMacroStatsChanged();
    EXPECT_EQ(Shown(), (QStringList{u"Mail Send"_qs, u"Calendar"_qs, u"Mail Check"_qs, u"Backup"_qs,
                                    u"Archive"_qs, u"1 Hidden Macro"_qs}));
}

TEST_F(MacrosWindowMacroListTest, FindFocusesTheSearchFieldAndASecondFindShowsAllMacros)
{
    ASSERT_NE(OpenWork(), nullptr);
    mWindow->window()->show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->window()->isVisible(); }));
    SelectGroups({4});
    EXPECT_EQ(Shown(), QStringList{u"Zulu"_qs});
    mWindow->doFind();
    EXPECT_EQ(qvr::realFirstResponder(mWindow->window()), mWindow->searchField());
    EXPECT_EQ(Shown(), QStringList{u"Zulu"_qs});
    mWindow->doFind();
    ASSERT_EQ(mWindow->groupsViewList()->selectedViews().size(), 1);
    EXPECT_EQ(mWindow->groupsViewList()->selectedViews().front(), GroupRow(3)->view());
    EXPECT_EQ(Shown().size(), 7);
    EXPECT_EQ(qvr::realFirstResponder(mWindow->window()), mWindow->searchField());

    // Find in All Macros widens at once; Use Selection for Find has nothing from the search field.
    SelectGroups({4});
    mWindow->doFindInAllMacros();
    EXPECT_EQ(Shown().size(), 7);
    EXPECT_FALSE(mWindow->canDoUseSelectionForFind());
}
} // namespace
