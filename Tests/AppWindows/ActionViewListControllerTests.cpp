// The macro editor's action list: every edit changes the macro's list, leaves the rows in its
// order with the right rows selected and reports exactly one change under its undo title;
// recording drops a click that a menu choice made within half a second; the arrows open and
// close rows with the exact modifiers; selecting a deeply nested action opens each container on
// the way; a list that keeps its own width centres a narrow one; and an empty list shows its
// placeholder, whose click and menu follow the auto-show choice.
#include <gtest/gtest.h>

#include <functional>

#include <QTest>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Defines/QVPreferences.h"
#include "Descriptions/ActionColor.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionEmptyViewListDragTargetViewListItemController.h"
#include "MacrosWindow/ActionList/ActionMenuController.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString ListUID(int n)
{
    return QStringLiteral("7E2F0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap ListComment(qint64 uid, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("MacroActionType"), QStringLiteral("Comment"));
    extra.insert(QStringLiteral("Title"), QStringLiteral("C%1").arg(uid));
    extra.insert(QStringLiteral("Text"), QStringLiteral("text"));
    extra.insert(QStringLiteral("ActionUID"), uid);
    return extra;
}

QVariantMap ListGroup(qint64 uid, const QVariantList& actions, bool disclosed = false)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Group")},
            {QStringLiteral("ActionUID"), uid},
            {QStringLiteral("IsDisclosed"), disclosed},
            {QStringLiteral("ActionListDisclosed"), true},
            {QStringLiteral("Actions"), actions}};
}

QVariantList FiveComments()
{
    return {ListComment(1), ListComment(2), ListComment(3), ListComment(4), ListComment(5)};
}

class ActionListTest : public MacroEditWindowTest
{
public:
    void TearDown() override { Close(); }
    void Close()
    {
        if (!mWindow)
            return;
        Platform::XPasteboard::Install(nullptr);
        MacroEditWindowTest::TearDown();
    }
    // Each case of a table opens a window of its own.
    void Open(const QVariantList& actions)
    {
        Close();
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), ListUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), ListUID(101)},
                                      {QStringLiteral("Name"), QStringLiteral("List")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), actions}}}}}});
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        mPane->setMacro(MMacroSerializedObject::FindMacroByUID(ListUID(101)));
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
        mSaved.clear();
    }
    ViewList* View() const { return mList->actionsViewList(); }
    bool PlaceholderShown() const
    {
        const ViewListItem* placeholder = mList->emptyDragTarget()->view();
        return placeholder->viewList() == View() && !placeholder->isRowHidden();
    }
    ActionViewListItemController* Row(int64_t uid) const
    {
        for (const auto& row : mList->rows())
            if (const HBaseAction* action = row->safeMacroAction(); action && action->GetActionUID() == uid)
                return row.get();
        return nullptr;
    }
    std::vector<ActionViewListItemController*> Rows(const std::vector<int64_t>& uids) const
    {
        std::vector<ActionViewListItemController*> rows;
        for (const int64_t uid : uids)
            rows.push_back(Row(uid));
        return rows;
    }
    void Select(const std::vector<int64_t>& uids)
    {
        QList<ViewListItem*> views;
        for (const int64_t uid : uids)
            views.append(Row(uid)->view());
        View()->setSelectedViews(views);
    }
    // The top-level actions' numbers, in the macro's order.
    std::vector<int64_t> Order() const
    {
        std::vector<int64_t> uids;
        for (const auto& action : *mList->actions())
            uids.push_back(action->GetActionUID());
        return uids;
    }
    // The rows' numbers in the list's order, and the selected ones.
    std::vector<int64_t> ShownRows(bool selectedOnly = false) const
    {
        std::vector<int64_t> uids;
        for (ViewListItem* view : View()->visibleSubviews())
            if (const ActionViewListItemController* row = mList->controllerForView(view);
                row && (!selectedOnly || view->selected()))
                uids.push_back(row->safeMacroAction()->GetActionUID());
        return uids;
    }
    static std::unique_ptr<HActionList> NewComments(std::vector<qint64> uids)
    {
        QVariantList plist;
        for (const qint64 uid : uids)
            plist.append(ListComment(uid));
        auto list = std::make_unique<HActionList>();
        list->LoadActionsFromPropertyList(plist);
        return list;
    }

    ActionViewListController* mList = nullptr;
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
};

// Numbers 900 and up are actions the case inserts; their new numbers are read back in order.
struct EditCase
{
    const char* name;
    std::vector<int64_t> selected;
    std::function<void(ActionListTest&, ActionViewListController&)> edit;
    std::vector<int64_t> order;    // the top-level order after; 0 stands for each inserted action
    std::vector<int64_t> selection; // the selected rows after; 0 for each inserted action
    QStringList reports;
};

TEST_F(ActionListTest, EveryEditLeavesTheRowsInOrderAndReportsOnce)
{
    const auto insert = [](std::vector<qint64> uids, int64_t at) {
        return [uids, at](ActionListTest&, ActionViewListController& list) {
            std::unique_ptr<HActionList> actions = NewComments(uids);
            list.pasteSwallowActions(*actions, at);
            EXPECT_TRUE(actions->IsEmpty());
        };
    };
    const auto rows = [](std::vector<int64_t> uids, auto operation) {
        return [uids, operation](ActionListTest& test, ActionViewListController& list) {
            operation(list, test.Rows(uids));
        };
    };
    const EditCase cases[] = {
        {"after the selection, nothing selected", {}, insert({900}, -3), {1, 2, 3, 4, 5, 0}, {0}, {u"Paste Actions"_qs}},
        {"before the selection, nothing selected", {}, insert({900}, -4), {0, 1, 2, 3, 4, 5}, {0}, {u"Paste Actions"_qs}},
        {"three after the second row", {2}, insert({900, 901, 902}, -3), {1, 2, 0, 0, 0, 3, 4, 5}, {0, 0, 0},
         {u"Paste Actions"_qs}},
        {"before the selected fourth", {4, 5}, insert({900}, -4), {1, 2, 3, 0, 4, 5}, {0}, {u"Paste Actions"_qs}},
        {"at an index", {}, insert({900}, 1), {1, 0, 2, 3, 4, 5}, {0}, {u"Paste Actions"_qs}},
        {"at the end", {1}, insert({900}, -2), {1, 2, 3, 4, 5, 0}, {0}, {u"Paste Actions"_qs}},
        // Asserted, and the actions go to the end rather than outside the list.
        {"past the end", {}, insert({900}, 9), {1, 2, 3, 4, 5, 0}, {0}, {u"Paste Actions"_qs}},
        {"rows 0 and 2 down", {}, rows({1, 3}, [](auto& l, auto r) { l.moveActionsDown(r); }), {2, 4, 1, 3, 5}, {1, 3},
         {u"Move Action Down"_qs}},
        {"rows 1 and 3 up", {}, rows({2, 4}, [](auto& l, auto r) { l.moveActionsUp(r); }), {2, 4, 1, 3, 5}, {2, 4},
         {u"Move Action Up"_qs}},
        {"the last row down", {5}, rows({5}, [](auto& l, auto r) { l.moveActionsDown(r); }), {1, 2, 3, 4, 5}, {5}, {}},
        {"the first row up", {1}, rows({1}, [](auto& l, auto r) { l.moveActionsUp(r); }), {1, 2, 3, 4, 5}, {1}, {}},
        {"delete the last rows", {4, 5}, rows({4, 5}, [](auto& l, auto r) { l.deleteActionControllers(r, u"Delete Action"_qs); }),
         {1, 2, 3}, {}, {u"Delete Action"_qs}},
        {"delete middle rows", {2, 3}, rows({2, 3}, [](auto& l, auto r) { l.deleteActionControllers(r, u"Delete Action"_qs); }),
         {1, 4, 5}, {4}, {u"Delete Action"_qs}},
        {"replace a row", {2},
         [](ActionListTest& test, ActionViewListController& list) {
             std::unique_ptr<HActionList> actions = NewComments({900});
             list.replaceActionControllers(test.Rows({2}), actions.get(), u"Cut Actions"_qs);
         },
         {1, 0, 3, 4, 5}, {0}, {u"Cut Actions"_qs}},
        {"a new action from a template", {3},
         [](ActionListTest&, ActionViewListController& list) {
             list.addNewActionFromTemplateActions(*NewComments({3}), -3);
         },
         {1, 2, 3, 0, 4, 5}, {0}, {u"Add New Action"_qs}},
    };
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(FiveComments());
        Select(c.selected);
        const std::vector<int64_t> before = Order();
        c.edit(*this, *mList);

        std::vector<int64_t> inserted;
        for (const int64_t uid : Order())
            if (std::find(before.begin(), before.end(), uid) == before.end())
                inserted.push_back(uid);
        const auto expand = [&](const std::vector<int64_t>& expected) {
            std::vector<int64_t> result;
            size_t next = 0;
            for (const int64_t uid : expected)
                result.push_back(uid == 0 && next < inserted.size() ? inserted[next++] : uid);
            return result;
        };
        EXPECT_EQ(Order(), expand(c.order));
        // The rows follow the list, and nothing else is left selected.
        EXPECT_EQ(ShownRows(), Order());
        EXPECT_EQ(mList->rows().size(), Order().size());
        EXPECT_EQ(ShownRows(true), expand(c.selection));
        EXPECT_EQ(mSaved, c.reports);
    }
}

TEST_F(ActionListTest, RowsOfActionsThatStayAreKeptThroughAnEdit)
{
    Open(FiveComments());
    ActionViewListItemController* third = Row(3);
    Select({2});
    std::unique_ptr<HActionList> actions = NewComments({900});
    mList->pasteSwallowActions(*actions, -3);
    EXPECT_EQ(Row(3), third);
    // A row whose action left answers nothing, and its index is gone.
    ActionViewListItemController* second = Row(2);
    std::shared_ptr<ActionViewListItemController> kept = second->shared_from_this();
    mList->deleteActionControllers({second}, u"Delete Action"_qs);
    EXPECT_EQ(kept->safeMacroAction(), nullptr);
    EXPECT_EQ(mList->indexOfController(kept.get()), -1);
}

TEST_F(ActionListTest, TheDeleteKeyDeletesTheSelectionAsOneChange)
{
    Open(FiveComments());
    Select({2, 3});
    mWindow->window()->makeFirstResponder(View());
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, 4, 5}));
    EXPECT_EQ(ShownRows(true), std::vector<int64_t>{4});
    EXPECT_EQ(mSaved, QStringList{u"Delete Action"_qs});
}

struct RecordingCase
{
    const char* name;
    const char* first;
    double gap;
    std::vector<const char*> kept; // the action types left, in order
    const char* logged;            // a line the recording log holds, or null
};

QVariantMap RecordedAction(const char* type)
{
    if (qstrcmp(type, "MouseMoveAndClick") == 0)
        return {{QStringLiteral("MacroActionType"), QStringLiteral("MouseMoveAndClick")},
                {QStringLiteral("HorizontalPositionExpression"), QStringLiteral("40")}};
    return {{QStringLiteral("MacroActionType"), QString::fromLatin1(type)},
            {QStringLiteral("TargetingType"), QStringLiteral("Front")},
            {QStringLiteral("Menu"), QVariantList{u"File"_qs, u"Open"_qs}}};
}

TEST_F(ActionListTest, ARecordedClickAndTheMenuChoiceItMadeLeaveOnlyTheMenuChoice)
{
    const RecordingCase cases[] = {
        {"click, then the menu within half a second", "MouseMoveAndClick", 0.3, {"SelectMenuItem"},
         "RemoveActionAtIndex 1"},
        {"click, then the menu later", "MouseMoveAndClick", 0.6, {"MouseMoveAndClick", "SelectMenuItem"}, nullptr},
        {"menu, then the click it followed", "SelectMenuItem", 0.3, {"SelectMenuItem"},
         "addRecordedAction ignoring this click"},
        {"menu, then a click later", "SelectMenuItem", 0.6, {"SelectMenuItem", "MouseMoveAndClick"}, nullptr},
    };
    // The UI tests run on the test clock.
    auto* clock = dynamic_cast<Platform::TestClock*>(Platform::Clock::Current().get());
    ASSERT_NE(clock, nullptr);
    for (const RecordingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("Recording")}});
        Open({ListComment(1)});
        const char* second = qstrcmp(c.first, "SelectMenuItem") == 0 ? "MouseMoveAndClick" : "SelectMenuItem";
        mList->addRecordedAction(HBaseAction::CreateFromPropertyList(RecordedAction(c.first)));
        clock->Advance(c.gap);
        mList->addRecordedAction(HBaseAction::CreateFromPropertyList(RecordedAction(second)));

        std::vector<QString> kept;
        for (const auto& action : *mList->actions())
            if (action->GetActionUID() != 1)
                kept.push_back(HActionTypeName(action->GetActionType()));
        std::vector<QString> expected;
        for (const char* type : c.kept)
            expected.push_back(QString::fromLatin1(type));
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(ShownRows().size(), mList->actions()->Count());
        const QStringList lines = log.Lines();
        EXPECT_TRUE(lines.filter(u"addRecordedAction "_qs).size() >= 2) << lines.join('\n').toStdString();
        if (c.logged)
        {
            EXPECT_FALSE(lines.filter(QString::fromLatin1(c.logged)).isEmpty()) << lines.join('\n').toStdString();
        }
    }
}

TEST_F(ActionListTest, TheFirstSelectedActionDecidesTheEnableTitle)
{
    Open({ListComment(1, {{u"IsActive"_qs, false}}), ListComment(2), ListComment(3)});
    Select({1, 2, 3});
    EXPECT_EQ(mList->canEnableActions(),
              qvr::stringWithNumber(1, QStringLiteral("qvEnable1Action"), QStringLiteral("qvEnableNActions")));
    mList->toggleActionsEnable();
    EXPECT_TRUE(Row(1)->safeMacroAction()->IsActive());
    EXPECT_EQ(mSaved, QStringList{u"Action Enable Change"_qs});
    EXPECT_EQ(mList->canEnableActions(),
              qvr::stringWithNumber(3, QStringLiteral("qvDisable1Action"), QStringLiteral("qvDisableNActions")));
}

struct ArrowCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<int64_t> shown; // rows shown after
    QStringList reports;
};

TEST_F(ActionListTest, TheArrowsOpenAndCloseRowsWithTheExactModifiers)
{
    // Two groups, each of one comment; the first is selected.
    const QVariantList actions{ListGroup(10, {ListComment(11)}), ListGroup(20, {ListComment(21)})};
    const ArrowCase cases[] = {
        {"right opens the selected", Qt::Key_Right, Qt::NoModifier, {10, 11, 20}, {u"Disclosure Change"_qs}},
        {"right with Alt opens every shown row", Qt::Key_Right, Qt::AltModifier, {10, 11, 20, 21},
         {u"Disclosure Change"_qs}},
        {"right with Shift is not for disclosure", Qt::Key_Right, Qt::ShiftModifier, {10, 20}, {}},
        {"left with nothing open beeps", Qt::Key_Left, Qt::NoModifier, {10, 20}, {}},
    };
    for (const ArrowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(actions);
        Select({10});
        mWindow->window()->makeFirstResponder(View());
        QTest::keyClick(View(), c.key, c.modifiers);
        EXPECT_EQ(ShownRows(), c.shown);
        EXPECT_EQ(mSaved, c.reports);
    }
    // And left with Alt closes them all again.
    Open(actions);
    mList->setAllDisclosed(true);
    mSaved.clear();
    Select({21});
    mWindow->window()->makeFirstResponder(View());
    QTest::keyClick(View(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(ShownRows(), (std::vector<int64_t>{10, 20}));
    EXPECT_EQ(mSaved, QStringList{u"Disclosure Change"_qs});
}

TEST_F(ActionListTest, AnActionIsFollowedByFunctionalActionsOnlyWhenAnEnabledNonCommentComesLater)
{
    const auto log = [](qint64 uid, bool active = true) {
        return QVariantMap{{u"MacroActionType"_qs, u"Log"_qs}, {u"ActionUID"_qs, uid}, {u"Text"_qs, u"t"_qs},
                           {u"IsActive"_qs, active}};
    };
    Open({log(1), ListComment(2), log(3, false), ListComment(4), log(5), ListComment(6)});
    struct Case
    {
        int64_t uid;
        bool followed;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, false}, Case{6, false}})
        EXPECT_EQ(mList->isLastFunctionalAction(Row(c.uid)), c.followed) << c.uid;
    // The macro's own list is the window's top-level one, inside no action's row.
    EXPECT_TRUE(mList->isRootController());
    EXPECT_EQ(mList->ourParentActionViewListItemController(), nullptr);
}

TEST_F(ActionListTest, SelectingADeeplyNestedActionOpensEachContainer)
{
    Open({ListComment(1), ListGroup(10, {ListGroup(20, {ListComment(21), ListGroup(30, {ListComment(31)})})}),
          ListComment(2)});
    ASSERT_EQ(ShownRows(), (std::vector<int64_t>{1, 10, 2}));
    const HBaseAction* target = nullptr;
    mList->actions()->DoForEveryActionAndSubAction([&](const HBaseAction& action) {
        if (action.GetActionUID() == 31)
            target = &action;
    });
    ASSERT_NE(target, nullptr);
    mList->selectAction(target);
    EXPECT_EQ(ShownRows(), (std::vector<int64_t>{1, 10, 20, 21, 30, 31, 2}));
    EXPECT_EQ(ShownRows(true), std::vector<int64_t>{31});
    for (const int64_t container : {10, 20, 30})
        EXPECT_TRUE(Row(container)->disclosed()) << container;
    EXPECT_EQ(Row(31)->depth(), 3);
    EXPECT_EQ(mSaved, QStringList{u"Disclosure Change"_qs});
}

TEST_F(ActionListTest, DeletingTheLastActionShowsThePlaceholderAndPastingHidesIt)
{
    Open({ListComment(1)});
    ActionEmptyViewListDragTargetViewListItemController* placeholder = mList->emptyDragTarget();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(View()->emptyViewListDragTargetView(), placeholder->view());
    EXPECT_FALSE(PlaceholderShown());

    mList->deleteActionControllers(Rows({1}), u"Delete Action"_qs);
    EXPECT_TRUE(PlaceholderShown());
    EXPECT_TRUE(mList->actions()->IsEmpty());

    // The menu offers Paste only while the clipboard holds actions.
    const auto titles = [&] {
        emit placeholder->menu()->aboutToShow();
        QStringList result;
        for (QVMenuItem* item : placeholder->menu()->items())
            if (!item->isSeparator())
                result << item->title();
        return result;
    };
    EXPECT_FALSE(titles().contains(u"Paste"_qs));
    ASSERT_TRUE(mPasteboard->Write(
        {{ActionPlists::ActionArrayType(), *PlistToData(QVariantList{ListComment(7), ListComment(8)}, PlistFormat::Binary)}}));
    EXPECT_TRUE(titles().contains(u"Paste"_qs));
    mSaved.clear();
    for (QVMenuItem* item : placeholder->menu()->items())
        if (item->title() == u"Paste"_qs)
            item->trigger();
    EXPECT_EQ(mList->actions()->Count(), 2);
    EXPECT_EQ(ShownRows().size(), 2u);
    EXPECT_FALSE(PlaceholderShown());
    EXPECT_EQ(mSaved, QStringList{u"Paste Actions"_qs});
}

TEST_F(ActionListTest, ThePlaceholderClickFollowsTheAutoShowChoiceAndControlClickOnlyOpensTheMenu)
{
    ScopedLogPreferences log({});
    // The library is not built here: showing it says so in the log.
    const auto libraryShown = [&] { return log.Lines().filter(u"The actions library is not available"_qs).size(); };
    Open({});
    ActionEmptyViewListDragTargetViewListItemController* placeholder = mList->emptyDragTarget();
    ASSERT_NE(placeholder, nullptr);
    ViewListItem* view = placeholder->view();
    ASSERT_TRUE(PlaceholderShown());
    int clicks = 0;
    int token = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &token, [&](const XNotification&) { ++clicks; }, kActionEmptyViewListDragTargetClickNotification);

    // The menu sets the choice, and checks exactly the one in force.
    emit placeholder->menu()->aboutToShow();
    QStringList titles;
    for (QVMenuItem* item : placeholder->menu()->items())
        if (!item->isSeparator())
            titles << item->title();
    EXPECT_EQ(titles, (QStringList{u"Show Actions"_qs, u"Insert Action By Name…"_qs, u"Auto Show Actions"_qs,
                                   u"Auto Show Insert Action by Name"_qs, u"Don’t Auto Show"_qs}));
    placeholder->menu()->itemWithTitle(u"Don’t Auto Show"_qs)->trigger();
    EXPECT_EQ(QVPreferences::GetAutoShow(), QVPreferences::kAutoShowNothing);
    emit placeholder->menu()->aboutToShow();
    for (QVMenuItem* item : placeholder->menu()->items())
        if (item->title().contains(u"Auto Show"_qs))
        {
            EXPECT_EQ(item->state(), item->title() == u"Don’t Auto Show"_qs ? 1 : 0) << item->title().toStdString();
        }

    // Choice 2: the click is heard but opens nothing.
    const qsizetype libraryBefore = libraryShown();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(libraryShown(), libraryBefore);

    // Control (the Super key here) opens the menu and tells nobody of a click.
    QTest::mouseClick(view, Qt::LeftButton, Qt::MetaModifier, QPoint(30, 10));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return placeholder->menu()->isVisible(); }, 5));
    placeholder->menu()->hide();
    EXPECT_EQ(clicks, 1);

    // Choice 0: the click shows the actions library.
    QVPreferences::SetAutoShow(QVPreferences::kAutoShowActionsLibrary);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(libraryShown(), libraryBefore + 1);
    XNotificationCenter::RemoveApplicationInternalObserver(&token);
}

TEST_F(ActionListTest, ADragOverThePlaceholderHighlightsItWithAThickerOutline)
{
    Open({});
    auto* view = qobject_cast<ActionEmptyViewListDragTargetViewListItem*>(mList->emptyDragTarget()->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->outlineWidth(), 1.0);
    EXPECT_NE(view->fillColor(), NamedColors::aevldtBackgroundHighlight().Resolve());
    view->setDragHighlight(true);
    EXPECT_EQ(view->outlineWidth(), 1.5);
    EXPECT_EQ(view->fillColor(), NamedColors::aevldtBackgroundHighlight().Resolve());
    EXPECT_EQ(view->outlineColor(), ActionColor::Stroke(true));
    EXPECT_EQ(ActionEmptyViewListDragTargetViewListItem::BoxRect(QRectF(0, 0, 400, 40)), QRectF(2, 2, 396, 33));
}

TEST_F(ActionListTest, ThePlaceholderLayoutPassesTheLint)
{
    ActionEmptyViewListDragTargetViewListItemController::InstallClasses();
    QFile file(u":/Editor/Layouts/ActionEmptyViewListDragTargetViewListItem.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"ActionEmptyViewListDragTargetViewListItem"_qs, file.readAll()).join('\n').toStdString(),
              "");
}

// A source that only counts what it hears.
class CountingSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString& title) override { reports << title; }
    QStringList reports;
};

TEST(ActionListWidth, AListThatKeepsItsWidthCentresANarrowOneInItsSuperview)
{
    struct WidthCase
    {
        double superview;
        QRectF frame;
    };
    const WidthCase cases[] = {{430, QRectF(13, 7, 404, 50)}, {600, QRectF(20, 7, 560, 50)},
                               {445, QRectF(20, 7, 405, 50)}, {444, QRectF(20, 7, 404, 50)}};
    QVView superview(QRectF(0, 0, 800, 300));
    auto* list = new ViewList(QRectF(0, 7, 300, 50));
    list->setAutoresizingMask(0);
    superview.addSubview(list);
    superview.show();
    CountingSource source;
    ActionViewListController controller(list, &source);
    for (const WidthCase& c : cases)
    {
        SCOPED_TRACE(c.superview);
        superview.setFrame(QRectF(0, 0, c.superview, 300));
        EXPECT_EQ(list->frame(), c.frame);
    }
    EXPECT_TRUE(source.reports.isEmpty());
}
} // namespace

namespace
{
QVMenuItem* MenuItemSending(QVMenu& menu, const char* action)
{
    for (QVMenuItem* item : menu.items())
        if (item->action() == QByteArray(action))
            return item;
    return nullptr;
}
} // namespace

// The row menus: each item shown only when it can be chosen, titles counting the rows' actions.
TEST_F(ActionListTest, RowMenusShowOnlyWhatTheirRowsAllow)
{
    struct MenuCase
    {
        const char* name;
        std::vector<int64_t> rows;
        QStringList shown;  // titles of items shown
        QStringList hidden; // actions of items not shown
    };
    const MenuCase cases[] = {
        {"a disabled action alone", {1}, {u"Enable Action"_qs, u"Move Down"_qs, u"Rename…"_qs},
         {u"doTryActionsNow:"_qs, u"doMoveActionsUp:"_qs, u"doDegroup:"_qs, u"doTimeoutAbortsMacro:"_qs}},
        {"one disabled of two", {1, 2}, {u"Enable 2 Actions"_qs, u"Try 2 Actions"_qs},
         {u"doRenameAction:"_qs, u"doMoveActionsUp:"_qs}},
        {"the last row", {3}, {u"Disable Action"_qs, u"Try Action"_qs, u"Move Up"_qs},
         {u"doMoveActionsDown:"_qs, u"doPasteActionAbove:"_qs}},
    };
    Open({ListComment(1, {{u"IsActive"_qs, false}}), ListComment(2), ListComment(3)});
    for (const MenuCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        QVMenu menu;
        ActionMenuController::sharedActionMenuController()->updateActionMenu(&menu, mList, Rows(each.rows));
        QStringList shown;
        for (QVMenuItem* item : menu.items())
            if (item->isVisible() && !item->isSeparator())
            {
                EXPECT_TRUE(item->isEnabled()) << item->title().toStdString();
                shown << item->title();
            }
        for (const QString& title : each.shown)
            EXPECT_TRUE(shown.contains(title)) << title.toStdString() << " in " << shown.join(u", ").toStdString();
        for (const QString& action : each.hidden)
        {
            QVMenuItem* item = MenuItemSending(menu, action.toLatin1().constData());
            ASSERT_NE(item, nullptr) << action.toStdString();
            EXPECT_FALSE(item->isVisible()) << action.toStdString();
        }
    }
}

// The commands reach each row that still exists, one commit per row; trying changes nothing.
TEST_F(ActionListTest, RowMenuCommandsCommitRowByRowAndSkipGoneRows)
{
    Open({ListComment(1, {{u"IsActive"_qs, false}}), ListComment(2), ListComment(3, {{u"IsActive"_qs, false}})});
    ActionMenuController* controller = ActionMenuController::sharedActionMenuController();
    QVMenu menu;
    controller->updateActionMenu(&menu, mList, Rows({1, 2, 3}));

    controller->doTryActionsNow(MenuItemSending(menu, "doTryActionsNow:"));
    EXPECT_TRUE(mSaved.isEmpty());
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2, 3}));

    // The third row goes while the menu still refers to it.
    mList->deleteActionControllers(Rows({3}), QStringLiteral("Delete Action"));
    mSaved.clear();
    controller->doEnableActionNow(MenuItemSending(menu, "doEnableActionNow:"));
    EXPECT_TRUE(Row(1)->safeMacroAction()->IsActive());
    EXPECT_EQ(mSaved, (QStringList{u"Enable Actions"_qs, u"Enable Actions"_qs}));

    // Copy as XML puts the rows' actions on the clipboard as property-list text.
    controller->doCopyAsXML(MenuItemSending(menu, "doCopyAsXML:"));
    QString text;
    if (const QVResult<QStringList> types = mPasteboard->Types())
        for (const QString& type : *types)
            if (type.startsWith(u"text/plain"_qs))
                if (const QVResult<QByteArray> read = mPasteboard->Read(type); read && text.isEmpty())
                    text = QString::fromUtf8(*read);
    EXPECT_TRUE(text.contains(u"<plist"_qs)) << text.toStdString();
}

// A flag item over actions that disagree is mixed and sets the flag on all; over actions that
// all have it, it clears it. Each row commits under the command's title.
TEST_F(ActionListTest, RowMenuFlagItemsWriteOneValueToEveryRow)
{
    const auto pause = [](qint64 uid, bool aborts) {
        return QVariantMap{{u"MacroActionType"_qs, u"Pause"_qs}, {u"ActionUID"_qs, uid}, {u"Time"_qs, u"5"_qs},
                           {u"TimeOutAbortsMacro"_qs, aborts}};
    };
    Open({pause(1, true), pause(2, false)});
    ASSERT_TRUE(Row(1)->safeMacroAction()->HasTimeOut());
    ActionMenuController* controller = ActionMenuController::sharedActionMenuController();
    QVMenu menu;
    controller->updateActionMenu(&menu, mList, Rows({1, 2}));
    QVMenuItem* aborts = MenuItemSending(menu, "doTimeoutAbortsMacro:");
    ASSERT_NE(aborts, nullptr);
    EXPECT_TRUE(aborts->isVisible());
    EXPECT_EQ(aborts->state(), -1);
    controller->doTimeoutAbortsMacro(aborts);
    EXPECT_TRUE(Row(1)->safeMacroAction()->TimeOutAbortsMacro());
    EXPECT_TRUE(Row(2)->safeMacroAction()->TimeOutAbortsMacro());
    EXPECT_EQ(mSaved, (QStringList{u"Timeout Abort Change"_qs, u"Timeout Abort Change"_qs}));

    QVMenu again;
    controller->updateActionMenu(&again, mList, Rows({1, 2}));
    aborts = MenuItemSending(again, "doTimeoutAbortsMacro:");
    EXPECT_EQ(aborts->state(), 1);
    controller->doTimeoutAbortsMacro(aborts);
    EXPECT_FALSE(Row(1)->safeMacroAction()->TimeOutAbortsMacro());
    EXPECT_FALSE(Row(2)->safeMacroAction()->TimeOutAbortsMacro());

    // A stop-on-failure that followed the type's default becomes an explicit value.
    ASSERT_TRUE(Row(1)->safeMacroAction()->ActionCanFail());
    Row(1)->safeMacroAction()->SetStopOnFailure(2);
    QVMenu one;
    controller->updateActionMenu(&one, mList, Rows({1}));
    controller->doFailureAbortsMacro(MenuItemSending(one, "doFailureAbortsMacro:"));
    EXPECT_NE(Row(1)->safeMacroAction()->GetStopOnFailure(), 2);
}
