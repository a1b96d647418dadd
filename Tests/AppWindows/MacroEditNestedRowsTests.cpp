// The macro editor's action list with nested actions: the actions of a container show as rows
// below it only while it and its list are disclosed; rows are selected by action number, as a
// script's selection asks; an import after a selected nested row goes after its container, and
// an export without a selection holds each nested action once, inside its container.
#include <gtest/gtest.h>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString NestedRowsUID(int n)
{
    return QStringLiteral("7E2D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap NestedRowsComment(const QString& title, qint64 uid)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Text"), QStringLiteral("text")},
            {QStringLiteral("ActionUID"), uid}};
}

// What the containers of the macro show, as the test sets it before loading.
struct NestedRowsDisclosure
{
    bool group = true;
    bool groupList = true;
    bool thenList = true;
    bool elseList = true;
    bool firstCase = true;
};

// Top: a group (10) of 11 and 12, an if (20) with 21 in its then list and 22 in its else list,
// a switch (30) whose one case holds 31, and 40.
QVariantList NestedRowsActions(const NestedRowsDisclosure& shown)
{
    const QVariantMap noConditions{{QStringLiteral("ConditionList"), QVariantList()},
                                   {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}};
    return {
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Group")},
                    {QStringLiteral("ActionUID"), 10},
                    {QStringLiteral("IsDisclosed"), shown.group},
                    {QStringLiteral("ActionListDisclosed"), shown.groupList},
                    {QStringLiteral("Actions"),
                     QVariantList{NestedRowsComment(u"G1"_qs, 11), NestedRowsComment(u"G2"_qs, 12)}}},
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
                    {QStringLiteral("ActionUID"), 20},
                    {QStringLiteral("Conditions"), noConditions},
                    {QStringLiteral("ThenActionListDisclosed"), shown.thenList},
                    {QStringLiteral("ElseActionListDisclosed"), shown.elseList},
                    {QStringLiteral("ThenActions"), QVariantList{NestedRowsComment(u"T1"_qs, 21)}},
                    {QStringLiteral("ElseActions"), QVariantList{NestedRowsComment(u"E1"_qs, 22)}}},
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Switch")},
                    {QStringLiteral("ActionUID"), 30},
                    {QStringLiteral("Source"), QStringLiteral("Text")},
                    {QStringLiteral("Text"), QStringLiteral("x")},
                    {QStringLiteral("CaseEntries"),
                     QVariantList{QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Otherwise")},
                                              {QStringLiteral("TestValue"), QString()},
                                              {QStringLiteral("ActionListDisclosed"), shown.firstCase},
                                              {QStringLiteral("Actions"), QVariantList{NestedRowsComment(u"C1"_qs, 31)}}}}}},
        NestedRowsComment(u"Last"_qs, 40),
    };
}

class MacroEditNestedRowsTest : public MacroEditWindowTest
{
protected:
    void Open(const NestedRowsDisclosure& shown)
    {
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), NestedRowsUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), NestedRowsUID(101)},
                                      {QStringLiteral("Name"), QStringLiteral("Nested")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), NestedRowsActions(shown)}}}}}});
        mPane->setMacro(Macro());
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
    }

    static MMacro* Macro() { return MMacroSerializedObject::FindMacroByUID(NestedRowsUID(101)); }
    // Each row as its action's number and depth, "uid@depth".
    QStringList Rows() const
    {
        QStringList rows;
        for (ViewListItem* view : mList->actionsViewList()->visibleSubviews())
            if (const ActionViewListItemController* row = mList->controllerForView(view); row && row->macroAction())
                rows << QStringLiteral("%1@%2").arg(row->macroAction()->GetActionUID()).arg(row->depth());
        return rows;
    }

    ActionViewListController* mList = nullptr;
};

TEST_F(MacroEditNestedRowsTest, NestedActionsShowOnlyBelowDisclosedContainers)
{
    struct Case
    {
        const char* name;
        NestedRowsDisclosure shown;
        QStringList rows;
    };
    const Case cases[] = {
        {"everything disclosed", {}, {"10@0", "11@1", "12@1", "20@0", "21@1", "22@1", "30@0", "31@1", "40@0"}},
        {"a collapsed group hides its list", {.group = false}, {"10@0", "20@0", "21@1", "22@1", "30@0", "31@1", "40@0"}},
        {"a closed group list", {.groupList = false}, {"10@0", "20@0", "21@1", "22@1", "30@0", "31@1", "40@0"}},
        {"a closed then list keeps the else list", {.thenList = false}, {"10@0", "11@1", "12@1", "20@0", "22@1", "30@0", "31@1", "40@0"}},
        {"a closed case",
         {.firstCase = false},
         {"10@0", "11@1", "12@1", "20@0", "21@1", "22@1", "30@0", "40@0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (mWindow)
            TearDown();
        Open(c.shown);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(MacroEditNestedRowsTest, RowsAreSelectedByActionNumberOnceTheirContainersShow)
{
    Open({.groupList = false, .thenList = false});
    EXPECT_FALSE(mList->selectActionsWithUIDs({21, 12})) << "their containers are closed";
    EXPECT_TRUE(mList->selectedActionUIDs().isEmpty());
    // Disclosed since: the selection shows the rows again first.
    auto* group = dynamic_cast<HAppleScriptActionList*>(HBaseAction::GetActionForActionUID(10));
    ASSERT_NE(group, nullptr);
    group->SetActionListDisclosed(true);
    EXPECT_FALSE(mList->selectActionsWithUIDs({21, 12})) << "the then list is still closed";
    EXPECT_EQ(mList->selectedActionUIDs(), QList<int64_t>{12});
    EXPECT_TRUE(mList->selectActionsWithUIDs({31, 12, 40}));
    EXPECT_EQ(mList->selectedActionUIDs(), (QList<int64_t>{12, 31, 40})) << "top to bottom";
    EXPECT_FALSE(mList->selectActionsWithUIDs({999}));
}

TEST_F(MacroEditNestedRowsTest, AnImportAfterANestedRowGoesAfterItsContainer)
{
    Open({});
    ASSERT_TRUE(mList->selectActionsWithUIDs({21}));
    HActionList imported;
    imported.AppendAction(HBaseAction::CreateFromPropertyList(NestedRowsComment(u"New"_qs, 50)));
    mList->importSwallowActions(imported, ActionViewListController::kActionListInsertAfterSelection);
    QStringList titles;
    for (const auto& action : *Macro()->GetActionList())
        titles << PlistString(action->CopyToPropertyList(false).value(u"Title"_qs)).value_or(QString());
    ASSERT_EQ(titles.size(), 5);
    EXPECT_EQ(titles[2], u"New"_qs) << titles.join(u',').toStdString();
}
TEST_F(MacroEditNestedRowsTest, AnExportWithoutASelectionHoldsEachActionOnce)
{
    Open({});
    // The export takes the rows of the action list being worked in.
    mWindow->window()->makeFirstResponder(mList->actionsViewList());
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return qvr::realFirstResponder(mWindow->window()) == mList->actionsViewList(); }));
    struct Case
    {
        const char* name;
        QList<int64_t> select;
        QList<qint64> exported;
    };
    const Case cases[] = {
        {"nothing selected: the macro's own actions", {}, {10, 20, 30, 40}},
        {"a nested row and a top one", {12, 40}, {12, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.select.isEmpty())
            mList->actionsViewList()->setSelectedViews({});
        else
            ASSERT_TRUE(mList->selectActionsWithUIDs(c.select));
        QList<qint64> uids;
        for (const QVariant& action : mPane->actionsForExport(nullptr))
            uids << PlistInteger(action.toMap().value(u"ActionUID"_qs)).value_or(-1);
        EXPECT_EQ(uids, c.exported);
    }
}
} // namespace
