// The list's rows and selection: enumeration, refusal and silence, deferred notifications, the
// first responder's first row, owner queries, ranges and the anchor around hidden rows.
#include <gtest/gtest.h>

#include <QTest>

#include "TestSupport.h"
#include "UITestSupport.h"
#include "ViewListTestSupport.h"

using ViewListTest::ListWindow;

namespace
{
const QStringList kViewListSelectionFive = {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs};

TEST(ListSelection, ASingleSelectionListRefusesTwoRowsSilently)
{
    ListWindow w(kViewListSelectionFive, false);
    w.Select({2}, 2);
    w.list->setSelectedViews({w.Row(1), w.Row(3)});
    EXPECT_EQ(w.Selected(), std::vector<int>{2});
    EXPECT_EQ(w.log, QStringList());
    // Adding replaces the selection in a single-selection list.
    w.list->addSelectedView(w.Row(4));
    EXPECT_EQ(w.Selected(), std::vector<int>{4});
}

TEST(ListSelection, TheSameSelectionAgainTellsNobody)
{
    ListWindow w(kViewListSelectionFive);
    w.Select({2, 4}, 2);
    w.list->setSelectedViews({w.Row(4), w.Row(2)});
    EXPECT_EQ(w.log, QStringList());
    w.list->setSelectedViews({w.Row(4), w.Row(3)});
    EXPECT_EQ(w.log, (QStringList{u"Bravo selection"_qs, u"Charlie selection"_qs, u"did set selection"_qs}));
}

TEST(ListSelection, DeferredNotificationsComeOnceInOrderOnRelease)
{
    ListWindow w(kViewListSelectionFive);
    w.Select({}, 0);
    w.list->deferDidSetSelection();
    w.list->deferDidSetSelection();
    w.list->setSingleSelectedView(w.Row(1));
    w.list->addSelectedView(w.Row(2));
    w.list->removeSelectedView(w.Row(1));
    w.list->becomeFirstResponder();
    w.log.removeIf([](const QString& line)
                   { return line.endsWith(u" selection"_qs) && line != u"did set selection"_qs; });
    EXPECT_EQ(w.log, QStringList());
    w.list->releaseDeferDidSetSelection();
    EXPECT_EQ(w.log, (QStringList{u"first responder"_qs, u"did set selection"_qs}));
}

TEST(ListSelection, FirstOrderNotTheOrderOfSelecting)
{
    ListWindow w(kViewListSelectionFive);
    w.Select({4, 2}, 4);
    EXPECT_EQ(w.list->singleSelectedView(), nullptr);
    EXPECT_EQ(w.list->firstSelectedView(), w.Row(2));
    EXPECT_EQ(w.list->lastSelectedView(), w.Row(4));
    EXPECT_EQ(w.Numbers(w.list->selectedViews()), (std::vector<int>{2, 4}));
    EXPECT_EQ(w.list->countOfSelectedViews(), 2);
}

TEST(ListSelection, BecomingFirstResponderSelectsTheFirstShownRow)
{
    ListWindow w(kViewListSelectionFive);
    w.Relayout({1, 0, 0, 0, 0});
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.list->setSelectedViews({});
    w.window.makeFirstResponder(nullptr);
    w.log.clear();
    ASSERT_TRUE(w.window.makeFirstResponder(w.list));
    EXPECT_TRUE(w.list->viewIsFirstResponder());
    EXPECT_EQ(w.Selected(), std::vector<int>{2});
    EXPECT_EQ(w.Anchor(), 2);

    ListWindow empty({});
    ASSERT_TRUE(TestSupport::ActivateForTest(&empty.window));
    empty.window.makeFirstResponder(empty.list);
    EXPECT_EQ(empty.list->countOfSelectedViews(), 0);
}

TEST(ListSelection, EnumerationLeavesOutHiddenAndPrivateRowsWhereAsked)
{
    ListWindow w(kViewListSelectionFive);
    auto marker = std::make_shared<ViewListTest::RowController>(u"Marker"_qs, &w.log, 4);
    marker->MakeRow(marker);
    w.list->setDragDestinationView(marker->view());
    w.Relayout({0, 1, 0, 1, 0});
    EXPECT_EQ(w.Numbers(w.list->allSubviews()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(w.Numbers(w.list->visibleSubviews()), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(w.list->viewAtIndex(1, false), w.Row(3));
    EXPECT_EQ(w.list->viewAtIndex(1, true), w.Row(2));
    EXPECT_EQ(w.list->viewAtIndex(3, false), nullptr);
    EXPECT_EQ(w.list->lastViewAllowingHidden(false), w.Row(5));
    EXPECT_EQ(w.list->viewAfterView(w.Row(1), false), w.Row(3));
    EXPECT_EQ(w.list->viewBeforeView(w.Row(5), true), w.Row(4));
    EXPECT_EQ(w.list->viewAfterView(w.Row(5), true), nullptr);
    EXPECT_EQ(w.list->viewAfterView(marker->view(), true), nullptr); // not one of the rows
    // The marker is never selected.
    w.list->setSelectedViews({marker->view(), w.Row(1)});
    EXPECT_EQ(w.Selected(), std::vector<int>{1});
    EXPECT_EQ(w.list->visibleSubviewControllers().size(), 3u);
    EXPECT_EQ(w.list->visibleSubviewControllers()[1], w.controllers[2]);
}

TEST(ListSelection, ContextRowsAndTheRowAfterADeletion)
{
    ListWindow w(kViewListSelectionFive);
    w.Select({1, 3}, 1);
    EXPECT_EQ(w.Numbers(w.list->viewsForContextualMenuClickOnView(w.Row(3))), (std::vector<int>{1, 3}));
    EXPECT_EQ(w.Numbers(w.list->viewsForContextualMenuClickOnView(w.Row(2))), std::vector<int>{2});
    w.Relayout({0, 0, 0, 1, 0});
    EXPECT_EQ(w.list->selectViewForDeletingViews({w.Row(2), w.Row(3)}), w.Row(5));
    EXPECT_EQ(w.list->selectViewForDeletingViews({w.Row(1), w.Row(5)}), nullptr);
    EXPECT_EQ(w.list->selectViewForDeletingViews({}), nullptr);
    EXPECT_EQ(w.list->selectControllerForDeletingControllers({w.controllers[0]}), w.controllers[1]);
    EXPECT_EQ(w.list->selectViewForDeleteSelection(), w.Row(5));
}

TEST(ListSelection, RangesSelectShownRowsBetweenTopEdges)
{
    ListWindow w(kViewListSelectionFive);
    w.Relayout({0, 0, 1, 0, 0});
    w.list->setSelectedViewsBetweenView(w.Row(5), w.Row(1));
    EXPECT_EQ(w.Selected(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(w.Anchor(), 5);
    w.list->setSelectedViewsBetweenView(w.Row(2), w.Row(2));
    EXPECT_EQ(w.Selected(), std::vector<int>{2});
    EXPECT_EQ(w.Anchor(), 2);
}

TEST(ListSelection, TheAnchorIsAlwaysASelectedShownRowOnceRead)
{
    ListWindow w(kViewListSelectionFive);
    w.Select({2, 3, 4}, 2);
    // Hiding the anchor drops it from the selection and the anchor moves to a selected row.
    w.Relayout({0, 1, 0, 0, 0});
    EXPECT_EQ(w.Selected(), (std::vector<int>{3, 4}));
    EXPECT_EQ(w.Anchor(), 4);
    // A stale anchor that is no longer selected.
    w.list->setSelectionAncor(w.Row(1));
    EXPECT_EQ(w.Anchor(), 4);
    w.list->setSelectedViews({});
    EXPECT_EQ(w.Anchor(), 0);
}

TEST(ListSelection, ARemovedRowLeavesTheSelectionAndItsOwnerHears)
{
    ListWindow w(kViewListSelectionFive);
    w.Select({2, 3}, 2);
    w.Row(3)->removeFromSuperview();
    EXPECT_EQ(w.Selected(), std::vector<int>{2});
    EXPECT_EQ(w.log, (QStringList{u"Charlie selection"_qs, u"did set selection"_qs}));
    EXPECT_EQ(w.Row(3)->viewList(), nullptr);
    EXPECT_EQ(w.Numbers(w.list->allSubviews()), (std::vector<int>{1, 2, 4, 5}));
    // A row out of the list cannot be selected again.
    w.list->setSelectedViews({w.Row(3), w.Row(4)});
    EXPECT_EQ(w.Selected(), std::vector<int>{4});
    EXPECT_FALSE(w.Row(3)->selected());
}
} // namespace
