// The Macros window's detail area following the selection: one decision per burst, what it shows
// for each selection in read-only and edit state, the selection state and its restoring (with a
// focused text field), the navigation requests, the change records, and the title, buttons and
// status lines that follow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroSmartGroupEditDetailController.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacroInspectorController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowDisabledGroupHolder.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "MacrosWindow/MacrosWindowRows.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
QString DetailUID(int n)
{
    return QStringLiteral("6C0E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap DetailGroup(const QString& name, int n, const QStringList& macros = {}, bool active = true)
{
    QVariantList list;
    int index = 0;
    for (const QString& macro : macros)
        list.append(QVariantMap{{QStringLiteral("UID"), DetailUID(n * 100 + ++index)},
                                {QStringLiteral("Name"), macro},
                                {QStringLiteral("Actions"), QVariantList()},
                                {QStringLiteral("Triggers"), QVariantList()}});
    QVariantMap group{{QStringLiteral("UID"), DetailUID(n)}, {QStringLiteral("Name"), name}, {QStringLiteral("Macros"), list}};
    if (!active)
        group.insert(QStringLiteral("IsActive"), false);
    return group;
}

QVariantMap DetailSmartGroup(const QString& name, int n)
{
    return {{QStringLiteral("UID"), DetailUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("Alpha")}}};
}

Platform::TestClock& DetailClock()
{
    return static_cast<Platform::TestClock&>(*Platform::Clock::Current());
}

// Editors that count what the window asks of them.
struct DetailMacroEditor : MacroEditDetailController
{
    using MacroEditDetailController::MacroEditDetailController;
    void setMacro(const MMacro* macro) override
    {
        ++given;
        MacroEditDetailController::setMacro(macro);
    }
    void editName() override { ++names; }
    void updateGroupName() override { ++groupNames; }
    int given = 0, names = 0, groupNames = 0;
};

struct DetailGroupEditor : MacroGroupEditDetailController
{
    using MacroGroupEditDetailController::MacroGroupEditDetailController;
    void setMacroGroup(const MMacroGroup* group) override
    {
        ++given;
        MacroGroupEditDetailController::setMacroGroup(group);
    }
    void editName() override { ++names; }
    int given = 0, names = 0;
};

// The smart group editor's name editing takes the focus; counted here instead, so the window's
// own focus rule is what the tests see.
struct DetailSmartGroupEditor : MacroSmartGroupEditDetailController
{
    using MacroSmartGroupEditDetailController::MacroSmartGroupEditDetailController;
    void editName() override { ++names; }
    int names = 0;
};

// The macro list's rebuild for the selected groups, as the list's own rebuild does it: the rows
// of the selected groups' macros, those the window asks for selected.
class DetailGroupListDelegate : public ViewListProtocol
{
public:
    explicit DetailGroupListDelegate(MacrosWindowController* window) : mWindow(window) {}
    void viewListDidSetSelection(ViewList* list) override
    {
        Rebuild();
        mWindow->viewListDidSetSelection(list);
    }
    void Rebuild()
    {
        ViewList* list = mWindow->macrosViewList();
        for (ViewListItem* row : list->allSubviews())
            row->setDestinationIncludeState(2);
        MacrosWindowController::MacroSet visible;
        mWindow->getPotentiallyVisibleMacroSet(visible);
        QList<ViewListItem*> select;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (!visible.contains(macro))
                return;
            auto row = MacroViewListItemController::macroViewListItemControllerWithViewListController(mWindow, macro);
            mRows.push_back(row);
            const auto& wanted = mWindow->selectMacrosRequest();
            if (std::find(wanted.begin(), wanted.end(), macro->GetUID()) != wanted.end())
                select.append(row->view());
        });
        if (select.isEmpty())
            list->swish(false);
        else
            list->swish(false, std::optional<QList<ViewListItem*>>(select));
    }

private:
    MacrosWindowController* mWindow;
    std::vector<std::shared_ptr<MacroViewListItemController>> mRows;
};

class MacrosWindowDetailTest : public ::testing::Test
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
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{DetailGroup(u"Work"_qs, 1, {u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}),
                                      DetailGroup(u"Home"_qs, 2, {u"Delta"_qs, u"Epsilon"_qs}),
                                      DetailGroup(u"Old"_qs, 3, {u"Zeta"_qs}, false), DetailSmartGroup(u"Smart"_qs, 4)}}},
            std::nullopt);
    }
    void TearDown() override
    {
        for (MacrosWindowController* window : mWindows)
            delete window;
        mDomain.reset();
        MacrosWindowUndo::ResetForTesting();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    struct Window
    {
        MacrosWindowController* controller = nullptr;
        DetailMacroEditor* macroEditor = nullptr;
        DetailGroupEditor* groupEditor = nullptr;
        DetailSmartGroupEditor* smartGroupEditor = nullptr;
        std::shared_ptr<DetailGroupListDelegate> groups;
        MacrosWindowController* operator->() const { return controller; }
    };

    Window Open(bool edit, bool showDisabled = true)
    {
        Window window;
        window.controller = MacrosWindowController::Create(
            {{u"EditState"_qs, edit}, {u"ShowDisabledMacroGroups"_qs, showDisabled}});
        if (!window.controller)
            return window;
        mWindows.push_back(window.controller);
        auto macroEditor = std::make_unique<DetailMacroEditor>(window.controller);
        window.macroEditor = macroEditor.get();
        window->setMacroEditDetailController(std::move(macroEditor));
        auto groupEditor = std::make_unique<DetailGroupEditor>(window->groupEditDetailScrollView());
        window.groupEditor = groupEditor.get();
        window->setGroupEditDetailController(std::move(groupEditor));
        auto smartGroupEditor = std::make_unique<DetailSmartGroupEditor>(window->smartGroupEditDetailScrollView());
        window.smartGroupEditor = smartGroupEditor.get();
        window->setSmartGroupEditDetailController(std::move(smartGroupEditor));
        window.groups = std::make_shared<DetailGroupListDelegate>(window.controller);
        window->groupsViewList()->setDelegate(window.groups);
        Decide(window);
        return window;
    }

    // Lets the pending decision run; true when exactly one ran.
    bool Decide(const Window& window)
    {
        const int64_t before = window->selectionDecisions();
        DetailClock().Advance(0.01);
        PerformCoalesced::WaitForQueue();
        const bool ran = TestSupport::RunMainLoopUntil([&] { return window->selectionDecisions() > before; }, 2.0);
        return ran && window->selectionDecisions() == before + 1;
    }

    std::shared_ptr<MacroGroupViewListItemController> GroupRow(const Window& window, int n) const
    {
        for (auto& controller : window->groupControllers())
            if (controller->storedUID() == DetailUID(n))
                return controller;
        return nullptr;
    }
    ViewListItem* MacroRow(const Window& window, int n) const
    {
        for (ViewListItem* row : window->macrosViewList()->visibleSubviews())
            if (auto controller = std::dynamic_pointer_cast<MacroViewListItemController>(row->controller());
                controller && controller->storedUID() == DetailUID(n))
                return row;
        return nullptr;
    }
    static MMacro* Macro(int n) { return MMacroSerializedObject::FindMacroByUID(DetailUID(n)); }
    // Selects groups `groups` with the focus in `focus`, then macros `macros`.
    void Select(const Window& window, const std::vector<int>& groups, const std::vector<int>& macros, ViewList* focus)
    {
        MacrosWindowController::GroupControllers rows;
        for (int n : groups)
            rows.push_back(GroupRow(window, n));
        window->setSelectedGroupControllers(rows);
        QList<ViewListItem*> views;
        for (int n : macros)
            views.append(MacroRow(window, n));
        window->macrosViewList()->setSelectedViews(views);
        window->window()->makeFirstResponder(focus);
    }
    QString Page(const Window& window) const { return window->detailWebView()->pageText(); }

    std::unique_ptr<MMacroDomain> mDomain;
    std::vector<MacrosWindowController*> mWindows;
};

TEST_F(MacrosWindowDetailTest, ABurstOfSelectionChangesMakesOneDecision)
{
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    for (int burst : {3, 1000})
    {
        SCOPED_TRACE(burst);
        for (int i = 0; i < burst; ++i)
            window->selectionChanged();
        EXPECT_TRUE(Decide(window));
    }
    // A job already on its way to the main thread when the burst goes on decides nothing.
    window->selectionChanged();
    DetailClock().Advance(0.01);
    PerformCoalesced::WaitForQueue();
    window->selectionChanged();
    EXPECT_TRUE(Decide(window));
    // Selecting a group and a macro row in one pass is one burst too.
    const int64_t before = window->selectionDecisions();
    Select(window, {1}, {101}, window->macrosViewList());
    EXPECT_TRUE(Decide(window));
    EXPECT_EQ(window->selectionDecisions(), before + 1);
}

TEST_F(MacrosWindowDetailTest, WhatTheDetailAreaShowsForEachSelection)
{
    const auto summaryOf = [](int n) { return Macro(n)->GetName(); };
    const struct
    {
        const char* label;
        bool edit;
        std::vector<int> groups;
        std::vector<int> macros;
        bool focusGroups;
        const char* shows; // "macro", "group", "page"
        QStringList pageHas;
    } cases[] = {
        {"group then macro, focus in the macro list", true, {1}, {101}, false, "macro", {}},
        {"group then macro, focus in the group list", true, {1}, {101}, true, "group", {}},
        {"nothing selected, edit", true, {}, {}, false, "page", {u"Nothing Selected"_qs}},
        {"nothing selected, read-only", false, {}, {}, false, "page", {u"Nothing Selected"_qs}},
        {"two macros, edit", true, {1}, {101, 102}, false, "page", {u"Multiple Selections"_qs}},
        {"two macros, read-only", false, {1}, {101, 102}, false, "page", {summaryOf(101), summaryOf(102)}},
        {"two groups, edit", true, {1, 2}, {}, true, "page", {u"Multiple Selections"_qs}},
        {"one macro, read-only", false, {1}, {103}, false, "page", {summaryOf(103)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Window window = Open(c.edit);
        ASSERT_NE(window.controller, nullptr);
        Select(window, c.groups, c.macros, c.focusGroups ? window->groupsViewList() : window->macrosViewList());
        window->selectionChanged();
        ASSERT_TRUE(Decide(window));
        EXPECT_EQ(window->isMacroEditDetail(), std::string(c.shows) == "macro");
        EXPECT_EQ(window->isGroupEditDetail(), std::string(c.shows) == "group");
        EXPECT_EQ(window->isWebContentDetail(), std::string(c.shows) == "page");
        for (const QString& text : c.pageHas)
            EXPECT_TRUE(Page(window).contains(text)) << text.toStdString();
        if (std::string(c.shows) == "macro")
        {
            EXPECT_EQ(window.macroEditor->macro(), Macro(c.macros.front()));
        }
        if (std::string(c.shows) == "group")
        {
            EXPECT_EQ(window.groupEditor->macroGroup(), GroupRow(window, c.groups.front())->macroGroup());
        }
    }
}

TEST_F(MacrosWindowDetailTest, TheShownUIDsAndTheHistoryFollowTheDecision)
{
    const Window readOnly = Open(false);
    ASSERT_NE(readOnly.controller, nullptr);
    Select(readOnly, {1}, {101, 102}, readOnly->macrosViewList());
    ASSERT_TRUE(Decide(readOnly));
    EXPECT_EQ(readOnly->webContentDisplayUIDs(), (QStringList{DetailUID(101), DetailUID(102)}));
    // Two macros of one group stand for that group's several entries.
    EXPECT_EQ(readOnly->singleMacroEntrySelectionUID(),
              MacroInspectorController::duplicateMacroEntrySelectionForGroupUID(DetailUID(1)));
    EXPECT_EQ(readOnly->macroHistoryController()->current(), std::nullopt);
    Select(readOnly, {1}, {103}, readOnly->macrosViewList());
    ASSERT_TRUE(Decide(readOnly));
    EXPECT_EQ(readOnly->singleMacroSelectionUID(), DetailUID(103));
    EXPECT_EQ(readOnly->macroHistoryController()->current(), DetailUID(103));
    // A read-only page names no macro to the history while it shows a group.
    Select(readOnly, {2}, {}, readOnly->groupsViewList());
    ASSERT_TRUE(Decide(readOnly));
    EXPECT_TRUE(readOnly->displayingGroups());
    EXPECT_EQ(readOnly->webContentDisplayUIDs(), QStringList{DetailUID(2)});
    EXPECT_EQ(readOnly->macroHistoryController()->current(), std::nullopt);
    EXPECT_EQ(readOnly->singleMacroSelectionUID(), std::nullopt);

    // In edit state the filtered-macro holder names itself to the history.
    const Window edit = Open(true);
    ASSERT_NE(edit.controller, nullptr);
    auto holder = MacroViewListItemController::macroViewListFilteredMacroHolderItemControllerWithViewListController(
        edit.controller);
    edit->macrosViewList()->swish(false);
    edit->macrosViewList()->setSelectedViews({holder->view()});
    edit->window()->makeFirstResponder(edit->macrosViewList());
    ASSERT_TRUE(Decide(edit));
    EXPECT_TRUE(edit->isWebContentDetail());
    EXPECT_EQ(edit->macroHistoryController()->current(), MacroViewListItemController::kFilteredMacroHolderUID());
    EXPECT_TRUE(edit->filteredMacroHolderIsSelected());
}

TEST_F(MacrosWindowDetailTest, TheMacroEditorIsGivenItsMacroOnceAndAskedForTheNameOnRequest)
{
    const Window window = Open(true);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {1}, {101}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window.macroEditor->given, 1);
    // The same macro again only brings its group name up to date (the editor also does so
    // itself while it is given a macro).
    const int groupNames = window.macroEditor->groupNames;
    window->selectionChanged();
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window.macroEditor->given, 1);
    EXPECT_EQ(window.macroEditor->groupNames, groupNames + 1);
    EXPECT_EQ(window.macroEditor->names, 0);
    // A request for the macro may start name editing, once: the request is gone afterwards.
    window->selectMacro(Macro(102));
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window.macroEditor->macro(), Macro(102));
    EXPECT_EQ(window.macroEditor->names, 1);
    EXPECT_TRUE(window->selectMacrosRequest().empty());
    window->selectionChanged();
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window.macroEditor->names, 1);
}

TEST_F(MacrosWindowDetailTest, TheSelectionStateNamesWhatIsSelectedAndComesBack)
{
    const Window window = Open(true);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {1}, {101, 102}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    const QVariantMap state = window->currentSelectionState();
    EXPECT_EQ(state.value(u"SelectedMacroGroupUIDs"_qs), QVariant(QVariantList{DetailUID(1)}));
    EXPECT_EQ(state.value(u"SelectedMacroUIDs"_qs), QVariant(QVariantList{DetailUID(101), DetailUID(102)}));
    EXPECT_TRUE(state.contains(u"MacrosViewListIsFirstResponder"_qs));
    EXPECT_FALSE(state.contains(u"MacroGroupViewListIsFirstResponder"_qs));
    EXPECT_FALSE(state.contains(u"DisplayingGroups"_qs));
    EXPECT_FALSE(state.contains(u"SelectedActionIndicies"_qs));
    // The decision kept it as the saved state.
    EXPECT_EQ(window->savedSelectionState(), state);

    // Another window restores it, the flag keys counting by their presence alone.
    const Window other = Open(true);
    ASSERT_NE(other.controller, nullptr);
    QVariantMap restored = state;
    restored.insert(u"MacrosViewListIsFirstResponder"_qs, false);
    other->restoreSelection(restored);
    EXPECT_EQ(other->currentSelectionState(), state);
    EXPECT_EQ(other->window()->firstResponder(), other->macrosViewList());
    EXPECT_TRUE(other->isWebContentDetail());

    // A group shown with the group list focused, and UIDs that name nothing any more.
    other->restoreSelection({{u"SelectedMacroGroupUIDs"_qs, QVariantList{DetailUID(2), DetailUID(99)}},
                             {u"MacroGroupViewListIsFirstResponder"_qs, true},
                             {u"DisplayingGroups"_qs, true},
                             {u"SelectedMacroUIDs"_qs, QVariantList{DetailUID(9999)}}});
    EXPECT_TRUE(other->isGroupEditDetail());
    EXPECT_EQ(other.groupEditor->macroGroup(), GroupRow(other, 2)->macroGroup());
    const QVariantMap groupState = other->currentSelectionState();
    EXPECT_EQ(groupState.value(u"SelectedMacroGroupUIDs"_qs), QVariant(QVariantList{DetailUID(2)}));
    EXPECT_EQ(groupState.value(u"SelectedMacroUIDs"_qs), QVariant(QVariantList()));
    EXPECT_TRUE(groupState.contains(u"DisplayingGroups"_qs));
    EXPECT_TRUE(groupState.contains(u"MacroGroupViewListIsFirstResponder"_qs));
}

TEST_F(MacrosWindowDetailTest, AWindowMadeFromSavedSettingsListsAndSelectsTheSavedMacros)
{
    const Window first = Open(true);
    ASSERT_NE(first.controller, nullptr);
    Select(first, {1}, {101, 102}, first->macrosViewList());
    ASSERT_TRUE(Decide(first));
    const QVariantMap state = first->currentSelectionState();
    // As the next launch makes it: the selection is restored while the window is set up.
    MacrosWindowController* made = MacrosWindowController::Create({{u"Selection"_qs, state}});
    ASSERT_NE(made, nullptr);
    mWindows.push_back(made);
    EXPECT_EQ(made->currentSelectionState().value(u"SelectedMacroUIDs"_qs),
              QVariant(QVariantList{DetailUID(101), DetailUID(102)}));
}

TEST_F(MacrosWindowDetailTest, ARestoredStateRevealsNoHiddenGroupAndSelectsTheHolderByItsUID)
{
    const Window window = Open(true, false);
    ASSERT_NE(window.controller, nullptr);
    ASSERT_TRUE(GroupRow(window, 3)->view()->isRowHidden());
    window->restoreSelection({{u"SelectedMacroGroupUIDs"_qs, QVariantList{DetailUID(3), DetailUID(1)}},
                              {u"MacroGroupViewListIsFirstResponder"_qs, true}});
    EXPECT_EQ(window->groupsViewList()->selectedViews(), QList<ViewListItem*>{GroupRow(window, 1)->view()});
    EXPECT_TRUE(GroupRow(window, 3)->view()->isRowHidden());
    // The holder's row, in edit state, shows the disabled groups' page.
    window->restoreSelection({{u"SelectedMacroGroupUIDs"_qs, QVariantList{u"Disabled Group Holder"_qs}},
                              {u"MacroGroupViewListIsFirstResponder"_qs, true}});
    EXPECT_TRUE(window->disabledMacroGroupIsSelected());
    EXPECT_TRUE(window->isWebContentDetail());
    EXPECT_TRUE(Page(window).contains(u"class=\"DisabledGroupsHolder\""_qs));
    EXPECT_TRUE(Page(window).contains(u">Old</span>"_qs));
    EXPECT_EQ(window->currentSelectionState().value(u"SelectedMacroGroupUIDs"_qs),
              QVariant(QVariantList{u"Disabled Group Holder"_qs}));
}

TEST_F(MacrosWindowDetailTest, AFocusedTextFieldOfTheMacroEditorComesBackWithItsRange)
{
    const Window window = Open(true);
    ASSERT_NE(window.controller, nullptr);
    // The macro editor's fields, inside its scroll view.
    auto* document = new QVView(QRectF(0, 0, 500, 400));
    window->macroEditDetailScrollView()->setDocumentView(document);
    auto* box = new QVView(QRectF(0, 0, 500, 100), document);
    auto* other = new QVTextField(QRectF(10, 10, 200, 22), box);
    auto* name = new QVTextField(QRectF(10, 40, 200, 22), box);
    name->setStringValue(u"Macro Name Here"_qs);
    other->setStringValue(u"Other"_qs);
    Select(window, {1}, {101}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    ASSERT_TRUE(window->isMacroEditDetail());
    window->window()->makeFirstResponder(name->lineEdit());
    name->lineEdit()->setSelection(6, 4);

    const QVariantMap state = window->currentSelectionState();
    ASSERT_TRUE(state.contains(u"TextFieldViewPath"_qs));
    EXPECT_EQ(state.value(u"TextFieldSelectionRange"_qs), QVariant(u"{6, 4}"_qs));
    EXPECT_TRUE(state.contains(u"SelectedActionIndicies"_qs));
    EXPECT_FALSE(state.contains(u"MacrosViewListIsFirstResponder"_qs));
    const QVariantList path = state.value(u"TextFieldViewPath"_qs).toList();
    ASSERT_EQ(path.size() % 2, 0);
    // The pair after the scroll view is its document view: the clip view is left out.
    const qsizetype scroll = path.indexOf(QVariant(u"QVScrollView"_qs));
    ASSERT_GE(scroll, 1);
    EXPECT_EQ(path.value(scroll + 2), QVariant(u"QVView"_qs));
    EXPECT_EQ(path.last(), QVariant(u"QVTextField"_qs));
    EXPECT_EQ(window->viewFromPath(path), name);

    // The focus moves and the range changes; restoring brings both back.
    window->window()->makeFirstResponder(other->lineEdit());
    name->lineEdit()->setSelection(0, 1);
    window->restoreSelection(state);
    EXPECT_EQ(window->window()->firstResponder(), name);
    EXPECT_EQ(name->lineEdit()->selectionStart(), 6);
    EXPECT_EQ(name->lineEdit()->selectionLength(), 4);

    // A path that no longer fits the window finds no view.
    QVariantList renamed = path;
    renamed.last() = u"QVTextView"_qs;
    QVariantList outOfRange = path;
    outOfRange[outOfRange.size() - 2] = qint64(40);
    const ScopedLogPreferences log({});
    for (const QVariant& stale : {QVariant(renamed), QVariant(outOfRange), QVariant(QVariantList{qint64(0)}),
                                  QVariant(u"not a path"_qs)})
        EXPECT_EQ(window->viewFromPath(stale), nullptr);
}

TEST_F(MacrosWindowDetailTest, AStateSavedWhileASaveIsPendingCountsOnlyAfterThatSave)
{
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {1}, {101}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    const QVariantMap first = window->savedSelectionState();
    EXPECT_EQ(first.value(u"SelectedMacroUIDs"_qs), QVariant(QVariantList{DetailUID(101)}));
    MacrosWindowUndo::PrivateSaveAllMacrosSoon(u"Rename"_qs);
    ASSERT_TRUE(MacrosWindowUndo::NeedSaveAllMacros());
    Select(window, {1}, {102}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window->savedSelectionState(), first);
    window->didDeferredSaveAllMacros();
    EXPECT_EQ(window->savedSelectionState().value(u"SelectedMacroUIDs"_qs), QVariant(QVariantList{DetailUID(102)}));
}

TEST_F(MacrosWindowDetailTest, NavigationRequestsSelectWhatTheyNameOrNothing)
{
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {2}, {}, window->groupsViewList());
    ASSERT_TRUE(Decide(window));

    // A macro of a group that is not selected: the group first, then the macro.
    window->selectMacro(Macro(102));
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window->groupsViewList()->selectedViews(), QList<ViewListItem*>{GroupRow(window, 1)->view()});
    EXPECT_EQ(window->macrosViewList()->selectedViews(), QList<ViewListItem*>{MacroRow(window, 102)});
    EXPECT_FALSE(window->editState());
    EXPECT_EQ(window->singleMacroSelectionUID(), DetailUID(102));

    // A name that is a macro's and, ignoring case, a group's matches twice: nothing happens.
    MMacro* beta = Macro(102);
    beta->SetName(u"home"_qs);
    window->editMacroMatching(u"HOME"_qs);
    EXPECT_FALSE(window->editState());
    EXPECT_EQ(window->groupsViewList()->selectedViews(), QList<ViewListItem*>{GroupRow(window, 1)->view()});
    // One match by name edits it.
    window->editMacroMatching(u"epsilon"_qs);
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(window->editState());
    EXPECT_EQ(window.macroEditor->macro(), Macro(202));
    // One match by UID, a group: its editor, asked for the name.
    window->editMacroMatching(DetailUID(1).toLower());
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(window->isGroupEditDetail());
    EXPECT_EQ(window.groupEditor->names, 1);

    // An action UID that names no action answers false; an object of no known kind asserts.
    EXPECT_FALSE(window->selectAction(987654321));
    window->selectMacroObject(Macro(101));
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window.macroEditor->macro(), Macro(101));
    window->macroHistoryControllerSelectMacroUID(DetailUID(201));
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window.macroEditor->macro(), Macro(201));
    const ScopedLogPreferences log({});
    window->macroHistoryControllerSelectMacroUID(DetailUID(9999));
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(u"foundMacro"_qs));
}

TEST_F(MacrosWindowDetailTest, TheActionsFilterWithTwoReadOnlyMacrosOnlyBringsTheWindowForward)
{
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {1}, {101, 102}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    const ScopedLogPreferences log({});
    window->setActionsFilter(u"Pause"_qs);
    EXPECT_FALSE(window->editState());
    EXPECT_EQ(window->addActionsButton()->state(), 0);
    EXPECT_TRUE(ScopedLogPreferences::Lines().isEmpty());
    // With exactly one macro it enters edit state and opens the actions library.
    Select(window, {1}, {101}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    window->setActionsFilter(u"Pause"_qs);
    EXPECT_TRUE(window->editState());
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(u"The actions library is not available"_qs));
}

TEST_F(MacrosWindowDetailTest, ChangesSelectInTheirOwnWindowAndRefreshTheOthers)
{
    const Window a = Open(true);
    const Window b = Open(false);
    ASSERT_NE(a.controller, nullptr);
    ASSERT_NE(b.controller, nullptr);
    Select(a, {2}, {201}, a->macrosViewList());
    ASSERT_TRUE(Decide(a));
    Select(b, {1}, {101}, b->macrosViewList());
    ASSERT_TRUE(Decide(b));
    int deletedPosts = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &deletedPosts, [&deletedPosts](const XNotification&) { ++deletedPosts; }, u"MacrosDeleted"_qs);

    // A new macro made in A, to edit: selected there in edit state, its group selected first;
    // the focus stays where the editor puts it. B keeps its selection.
    a->window()->makeFirstResponder(nullptr);
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeMacrosAdded, a.controller, kMacrosWindowChangeSelectAndEdit,
                                     {Macro(103)}));
    b->noteChange(MacrosWindowChange(kMacrosWindowChangeMacrosAdded, a.controller, kMacrosWindowChangeSelectAndEdit,
                                     {Macro(103)}));
    ASSERT_TRUE(Decide(a));
    EXPECT_TRUE(a->editState());
    EXPECT_EQ(a.macroEditor->macro(), Macro(103));
    EXPECT_EQ(a.macroEditor->names, 1);
    EXPECT_NE(a->window()->firstResponder(), a->macrosViewList());
    EXPECT_EQ(a->groupsViewList()->selectedViews(), QList<ViewListItem*>{GroupRow(a, 1)->view()});
    EXPECT_EQ(b->macrosViewList()->selectedViews(), QList<ViewListItem*>{MacroRow(b, 101)});

    // Pasting two macros, one into the selected group and one into another: both groups, both
    // macros, the macro list focused.
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeMacrosAdded, a.controller, kMacrosWindowChangeSelect,
                                     {Macro(102), Macro(202)}));
    ASSERT_TRUE(Decide(a));
    EXPECT_EQ(a->groupsViewList()->countOfSelectedViews(), 2);
    EXPECT_EQ(a->macrosViewList()->countOfSelectedViews(), 2);
    EXPECT_EQ(a->window()->firstResponder(), a->macrosViewList());

    // Pasting three into a group that is not selected selects that group alone.
    Select(a, {2}, {}, a->groupsViewList());
    ASSERT_TRUE(Decide(a));
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeMacrosAdded, a.controller, kMacrosWindowChangeSelect,
                                     {Macro(101), Macro(102), Macro(103)}));
    ASSERT_TRUE(Decide(a));
    EXPECT_EQ(a->groupsViewList()->selectedViews(), QList<ViewListItem*>{GroupRow(a, 1)->view()});
    EXPECT_EQ(a->macrosViewList()->countOfSelectedViews(), 3);

    // A deletion posts "MacrosDeleted" in every window and starts no name editing.
    const int names = a.macroEditor->names;
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeMacrosDeleted, a.controller, kMacrosWindowChangeSelect,
                                     {Macro(101)}));
    b->noteChange(MacrosWindowChange(kMacrosWindowChangeMacrosDeleted, a.controller, kMacrosWindowChangeSelect,
                                     {Macro(101)}));
    EXPECT_EQ(deletedPosts, 2);
    Decide(a);
    EXPECT_EQ(a.macroEditor->names, names);
    XNotificationCenter::RemoveApplicationInternalObserver(&deletedPosts);
}

TEST_F(MacrosWindowDetailTest, GroupChangesSelectInTheirOwnWindowOnly)
{
    const Window a = Open(true);
    ASSERT_NE(a.controller, nullptr);
    Select(a, {1}, {}, a->groupsViewList());
    ASSERT_TRUE(Decide(a));
    int deletedPosts = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &deletedPosts, [&deletedPosts](const XNotification&) { ++deletedPosts; }, u"MacrosDeleted"_qs);
    const MMacroSerializedObject* home = MMacroSerializedObject::FindMacroGroupByUID(DetailUID(2));
    const MMacroSerializedObject* work = MMacroSerializedObject::FindMacroGroupByUID(DetailUID(1));
    const MMacroSerializedObject* smart = MMacroSerializedObject::FindMacroSmartGroupByUID(DetailUID(4));
    const auto selected = [&] {
        QStringList uids;
        for (ViewListItem* row : a->groupsViewList()->selectedViews())
            uids.append(MacrosWindowGroupRow(row)->storedUID());
        uids.sort();
        return uids;
    };

    // Made elsewhere: the list is rebuilt and the selection stays.
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeGroupsAdded, nullptr, kMacrosWindowChangeSelectAndEdit, {home}));
    EXPECT_EQ(selected(), QStringList{DetailUID(1)});
    // Made here, to edit: the group alone, its editor asked for the name; the focus stays.
    a->window()->makeFirstResponder(nullptr);
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeGroupsAdded, a.controller, kMacrosWindowChangeSelectAndEdit, {home}));
    ASSERT_TRUE(Decide(a));
    EXPECT_EQ(selected(), QStringList{DetailUID(2)});
    EXPECT_TRUE(a->isGroupEditDetail());
    EXPECT_EQ(a.groupEditor->names, 1);
    EXPECT_NE(a->window()->firstResponder(), a->groupsViewList());
    // A smart group selected without editing takes the focus to the group list.
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeSmartGroupsAdded, a.controller, kMacrosWindowChangeSelect, {smart}));
    ASSERT_TRUE(Decide(a));
    EXPECT_EQ(selected(), QStringList{DetailUID(4)});
    EXPECT_TRUE(a->isSmartGroupEditDetail());
    EXPECT_EQ(a.smartGroupEditor->names, 1);
    EXPECT_EQ(a->window()->firstResponder(), a->groupsViewList());
    // Deleting here selects what the change names, with the focus in the group list.
    a->window()->makeFirstResponder(nullptr);
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeGroupsDeleted, a.controller, kMacrosWindowChangeSelect, {work, home}));
    EXPECT_EQ(selected(), (QStringList{DetailUID(1), DetailUID(2)}));
    EXPECT_EQ(a->window()->firstResponder(), a->groupsViewList());
    EXPECT_EQ(deletedPosts, 1);
    Decide(a);
    XNotificationCenter::RemoveApplicationInternalObserver(&deletedPosts);

    // A theme pasted onto the group a read-only page shows draws the page again; onto another
    // group, or favourites changed, nothing is decided again.
    const Window page = Open(false);
    ASSERT_NE(page.controller, nullptr);
    Select(page, {2}, {}, page->groupsViewList());
    ASSERT_TRUE(Decide(page));
    page->noteChange(MacrosWindowChange(kMacrosWindowChangeThemeChanged, nullptr, home));
    EXPECT_TRUE(Decide(page));
    const int64_t decisions = page->selectionDecisions();
    page->noteChange(MacrosWindowChange(kMacrosWindowChangeThemeChanged, nullptr, work));
    page->noteChange(MacrosWindowChange(kMacrosWindowChangeFavoriteActionsChanged));
    DetailClock().Advance(0.01);
    PerformCoalesced::WaitForQueue();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->selectionDecisions(), decisions);
}

TEST_F(MacrosWindowDetailTest, ChangedObjectsAreReadAgainExceptByTheEditorThatChangedThem)
{
    const Window a = Open(true);
    const Window b = Open(true);
    ASSERT_NE(a.controller, nullptr);
    ASSERT_NE(b.controller, nullptr);
    for (const Window* w : {&a, &b})
    {
        Select(*w, {1}, {101}, (*w)->macrosViewList());
        ASSERT_TRUE(Decide(*w));
    }
    const int aGiven = a.macroEditor->given;
    const int bGiven = b.macroEditor->given;
    Macro(101)->SetName(u"Alpha Renamed"_qs);
    const MacrosWindowChange saved(kMacrosWindowChangeMacrosChanged, a.macroEditor, Macro(101));
    a->noteChange(saved);
    b->noteChange(saved);
    EXPECT_EQ(a.macroEditor->given, aGiven);
    EXPECT_EQ(b.macroEditor->given, bGiven + 1);
    // Both windows' rows say the new name.
    for (const Window* w : {&a, &b})
        EXPECT_EQ(static_cast<MacroViewListItem*>(MacroRow(*w, 101))->title(), u"Alpha Renamed"_qs);

    // A renamed smart group rebinds its row.
    MMacroSmartGroup* smart = MMacroSerializedObject::FindMacroSmartGroupByUID(DetailUID(4));
    ASSERT_NE(smart, nullptr);
    smart->SetName(u"Clever"_qs);
    a->noteChange(MacrosWindowChange(kMacrosWindowChangeSmartGroupsChanged, nullptr, smart));
    EXPECT_EQ(GroupRow(a, 4)->macroViewListItem()->title(), u"Clever"_qs);

    // A read-only page showing the changed group is drawn again.
    const Window page = Open(false);
    ASSERT_NE(page.controller, nullptr);
    Select(page, {2}, {}, page->groupsViewList());
    ASSERT_TRUE(Decide(page));
    MMacroGroup* home = MMacroSerializedObject::FindMacroGroupByUID(DetailUID(2));
    home->SetName(u"Home & <Garden>"_qs);
    page->noteChange(MacrosWindowChange(kMacrosWindowChangeGroupsChanged, nullptr, home));
    ASSERT_TRUE(Decide(page));
    EXPECT_TRUE(Page(page).contains(u"Home &#38; &#60;Garden&#62;"_qs));
    EXPECT_FALSE(Page(page).contains(u"<Garden>"_qs));
}

TEST_F(MacrosWindowDetailTest, DisablingASelectedGroupKeepsItListedAndCountsItInTheHolder)
{
    const Window window = Open(true, false);
    ASSERT_NE(window.controller, nullptr);
    EXPECT_EQ(window->disabledGroupsHolder()->macroViewListItem()->title(), u"1 Disabled Group"_qs);
    Select(window, {2}, {}, window->groupsViewList());
    ASSERT_TRUE(Decide(window));
    MMacroGroup* home = MMacroSerializedObject::FindMacroGroupByUID(DetailUID(2));
    home->SetIsActive(false);
    window->noteChange(MacrosWindowChange(kMacrosWindowChangeGroupsChanged, window.groupEditor, home));
    EXPECT_FALSE(GroupRow(window, 2)->view()->isRowHidden());
    EXPECT_EQ(window->disabledGroupsHolder()->macroViewListItem()->title(), u"2 Disabled Groups (1 shown)"_qs);
    // Deselected, it hides again at the next decision.
    Select(window, {1}, {}, window->groupsViewList());
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(GroupRow(window, 2)->view()->isRowHidden());
}

TEST_F(MacrosWindowDetailTest, AChangeOfAnUnknownKindOnlyUpdatesTheButtons)
{
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    // The wizard has no command yet.
    QVButton* wizard = window->button(u"addMacroWizardButton"_qs);
    ASSERT_NE(wizard, nullptr);
    // A button without its command stays disabled whatever the buttons' update says.
    window->noteChange(MacrosWindowChange(MacrosWindowChangeType(13)));
    EXPECT_FALSE(wizard->isEnabled());
    wizard->setAction("doAddMacroWizardAction:");
    wizard->setEnabled(false);
    const int64_t decisions = window->selectionDecisions();
    window->noteChange(MacrosWindowChange(MacrosWindowChangeType(13)));
    EXPECT_TRUE(wizard->isEnabled());
    DetailClock().Advance(0.01);
    PerformCoalesced::WaitForQueue();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->selectionDecisions(), decisions);
}

TEST_F(MacrosWindowDetailTest, TheTitleNamesTheObjectTheWindowIsAbout)
{
    const Window window = Open(true);
    ASSERT_NE(window.controller, nullptr);
    const QString base = MacrosWindowController::baseWindowTitle();
    ASSERT_FALSE(base.isEmpty());
    Select(window, {1}, {101}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window->window()->windowTitle(), base + u" \u2014 Alpha"_qs);
    window->window()->makeFirstResponder(window->groupsViewList());
    window->updateWindowTitle();
    EXPECT_EQ(window->window()->windowTitle(), base + u" \u2014 Work"_qs);
    Select(window, {1}, {101, 102}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    EXPECT_EQ(window->window()->windowTitle(), base);
}

TEST_F(MacrosWindowDetailTest, ButtonsFollowTheSelection)
{
    const Window window = Open(true);
    ASSERT_NE(window.controller, nullptr);
    const auto enabled = [&](const char* outlet) { return window->button(QString::fromLatin1(outlet))->isEnabled(); };
    // The buttons as they are once their commands are built (until then they stay disabled).
    for (const char* outlet : {"addMacroButton", "deleteGroupsButton", "addActionsButton"})
        window->button(QString::fromLatin1(outlet))->setAction("command:");
    const struct
    {
        const char* label;
        std::vector<int> groups;
        std::vector<int> macros;
        bool addMacro, enableGroups, deleteGroups, enableMacros, addActions, tryShown;
    } cases[] = {
        {"one group, one macro", {1}, {101}, true, true, true, true, true, true},
        {"two groups", {1, 2}, {}, false, true, true, false, false, false},
        {"smart group", {4}, {}, true, false, true, false, false, false},
        {"global group", {0}, {}, true, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // 0 stands for the global macro group.
        MacrosWindowController::GroupControllers rows;
        for (int n : c.groups)
            for (auto& row : window->groupControllers())
                if (n == 0 ? row->isDefaultMacroGroup() : row->storedUID() == DetailUID(n))
                    rows.push_back(row);
        window->setSelectedGroupControllers(rows);
        QList<ViewListItem*> views;
        for (int n : c.macros)
            views.append(MacroRow(window, n));
        window->macrosViewList()->setSelectedViews(views);
        window->window()->makeFirstResponder(c.macros.empty() ? window->groupsViewList() : window->macrosViewList());
        ASSERT_TRUE(Decide(window));
        EXPECT_EQ(enabled("addMacroButton"), c.addMacro);
        EXPECT_EQ(enabled("enableGroupsButton"), c.enableGroups);
        EXPECT_EQ(enabled("deleteGroupsButton"), c.deleteGroups);
        EXPECT_EQ(enabled("enableMacrosButton"), c.enableMacros);
        EXPECT_EQ(window->addActionsButton()->isEnabled(), c.addActions);
        EXPECT_EQ(!window->button(u"tryButton"_qs)->isHidden(), c.tryShown);
        EXPECT_EQ(!window->button(u"recordButton"_qs)->isHidden(), c.tryShown);
        // A macro without actions cannot be tried.
        EXPECT_FALSE(enabled("tryButton"));
    }
    // Leaving the macro editor stops a recording.
    window->setRecordingForTesting(true);
    window->updateButtons();
    EXPECT_FALSE(window->recording());
}

TEST_F(MacrosWindowDetailTest, StatusLinesCountRowsAndNarrowToFit)
{
    QVariantList groups;
    for (int n = 1; n <= 10; ++n)
        groups.append(DetailGroup(QStringLiteral("Group %1").arg(n), 10 + n, n == 1 ? QStringList{u"A"_qs, u"B"_qs, u"C"_qs} : QStringList{}));
    mDomain.reset();
    mDomain = std::make_unique<MMacroDomain>();
    mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
    const Window window = Open(false, false);
    ASSERT_NE(window.controller, nullptr);
    window->setSelectedGroupControllers({});
    auto* groupLine = qobject_cast<QVTextField*>(window->macroGroupStatusLine());
    QVTextField* macroLine = window->macroStatusLine();
    ASSERT_NE(groupLine, nullptr);
    ASSERT_NE(macroLine, nullptr);
    // Ten groups, the global group and the holder: twelve rows.
    const QFontMetricsF metrics(groupLine->font());
    const double wide = metrics.horizontalAdvance(u"12 macro groups"_qs) + 10;
    const double middle = metrics.horizontalAdvance(u"12 groups"_qs) + 10;
    const double narrow = metrics.horizontalAdvance(u"12"_qs) + 10;
    for (const auto& [width, expected] : {std::pair{wide, u"12 macro groups"_qs}, std::pair{middle, u"12 groups"_qs},
                                          std::pair{narrow, u"12"_qs}})
    {
        QRectF frame = groupLine->frame();
        frame.setWidth(width);
        groupLine->setFrame(frame);
        window->adjustMacroStatusLine();
        EXPECT_EQ(groupLine->stringValue(), expected);
    }

    // The macro list's line, as wide as it is laid out.
    const auto macroRows = [&] { return window->macrosViewList()->visibleSubviews(); };
    Select(window, {11}, {}, window->groupsViewList());
    ASSERT_TRUE(Decide(window));
    ASSERT_EQ(macroRows().size(), 3);
    EXPECT_EQ(macroLine->stringValue(), u"3 macros"_qs);
    const struct
    {
        int selected;
        QString expected;
    } cases[] = {{1, u"1 of 3 selected"_qs}, {2, u"2 of 3 selected"_qs}, {3, u"All 3 selected"_qs}};
    for (const auto& c : cases)
    {
        window->macrosViewList()->setSelectedViews(macroRows().mid(0, c.selected));
        ASSERT_TRUE(Decide(window));
        EXPECT_EQ(macroLine->stringValue(), c.expected);
    }
    // Two rows, both selected; one row, not selected, and selected.
    macroRows().at(2)->setDestinationIncludeState(1);
    window->macrosViewList()->swish(false, std::optional<QList<ViewListItem*>>(macroRows().mid(0, 2)));
    window->adjustMacroStatusLine();
    EXPECT_EQ(macroLine->stringValue(), u"Both selected"_qs);
    macroRows().at(1)->setDestinationIncludeState(1);
    window->macrosViewList()->swish(false, std::optional<QList<ViewListItem*>>(QList<ViewListItem*>()));
    window->adjustMacroStatusLine();
    EXPECT_EQ(macroLine->stringValue(), u"1 macro"_qs);
    window->macrosViewList()->setSelectedViews(macroRows());
    window->adjustMacroStatusLine();
    EXPECT_EQ(macroLine->stringValue(), u"1 selected"_qs);
}

TEST_F(MacrosWindowDetailTest, TheEditButtonHoldsTheEditStateAndTheDetailFollowsIt)
{
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {1}, {101}, window->macrosViewList());
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(window->isWebContentDetail());
    QVButton* edit = window->button(u"editButton"_qs);
    ASSERT_NE(edit, nullptr);
    edit->performClick(nullptr);
    EXPECT_TRUE(window->editState());
    EXPECT_EQ(edit->state(), 1);
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(window->isMacroEditDetail());
    // Switching the state alone leaves the detail as it is; setEditing follows a change only.
    window->setEditState(false);
    EXPECT_EQ(edit->state(), 0);
    EXPECT_TRUE(window->isMacroEditDetail());
    window->setEditing(true);
    window->setEditing(false);
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(window->isWebContentDetail());
}

TEST_F(MacrosWindowDetailTest, TheEditButtonEditsTheGroupTheFocusWasOn)
{
    // A group and its macro selected with the focus in the group list, then the Edit button
    // clicked: the click takes the focus, and the group is what gets edited, as with the menu's
    // Start Editing.
    const Window window = Open(false);
    ASSERT_NE(window.controller, nullptr);
    Select(window, {1}, {101}, window->groupsViewList());
    ASSERT_TRUE(Decide(window));
    QVButton* edit = window->button(u"editButton"_qs);
    ASSERT_NE(edit, nullptr);
    window->window()->makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit->window()));
    QTest::mouseClick(edit->button(), Qt::LeftButton, Qt::NoModifier, edit->button()->rect().center());
    EXPECT_EQ(edit->state(), 1);
    ASSERT_TRUE(Decide(window));
    EXPECT_TRUE(window->isGroupEditDetail());
    EXPECT_EQ(window.groupEditor->macroGroup(), GroupRow(window, 1)->macroGroup());
}
} // namespace
