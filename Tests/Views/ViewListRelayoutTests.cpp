// Adding rows and the relayout: rows stack top to bottom in destination order, shown rows fade
// in, hidden and removed rows fade out, the placeholder shows only in an empty list, and only the
// rows near the visible part have widgets shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "TestSupport.h"
#include "UITestSupport.h"
#include "ViewListTestSupport.h"

using Effect = RyViewAnimation::Effect;
using ViewListTest::ListWindow;

namespace
{
const QStringList kThree = {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs};

// The batch of the next relayout, row entries only.
struct BatchRecorder
{
    explicit BatchRecorder(ViewList* list)
    {
        QObject::connect(list, &ViewList::relayoutBatch, list,
                         [this, list](const RyViewAnimation::Animations& batch)
                         {
                             rowEntries.clear();
                             for (const auto& entry : batch)
                                 if (entry.target != list)
                                     rowEntries.push_back(entry);
                         });
    }
    std::vector<RyViewAnimation::Entry> rowEntries;
};

TEST(ListRelayout, NothingChangedMeansNoEntriesAndNoNotification)
{
    ListWindow w(kThree);
    w.Select({2}, 2);
    BatchRecorder recorder(w.list);
    const QRectF before = w.Row(3)->frame();
    w.Relayout({0, 0, 0});
    EXPECT_TRUE(recorder.rowEntries.empty());
    EXPECT_EQ(w.log, QStringList());
    EXPECT_EQ(w.Row(3)->frame(), before);
}

TEST(ListRelayout, HideShowAgainAndRemove)
{
    ListWindow w(kThree);
    w.Select({2}, 2);
    BatchRecorder recorder(w.list);

    w.Relayout({0, 1, 0});
    ASSERT_EQ(recorder.rowEntries.size(), 2u);
    EXPECT_EQ(recorder.rowEntries[0].target, w.Row(2));
    EXPECT_EQ(recorder.rowEntries[0].effect, Effect::FadeOut);
    EXPECT_EQ(recorder.rowEntries[1].endFrame, QRectF(0, 20, 200, 20)); // Charlie moves up
    EXPECT_TRUE(w.Row(2)->isRowHidden());
    EXPECT_EQ(w.Row(2)->viewList(), w.list);
    EXPECT_EQ(w.Selected(), std::vector<int>{});
    EXPECT_EQ(w.log.count(u"did set selection"_qs), 1);
    EXPECT_EQ(w.Row(3)->viewIndex(), 2u);

    // Already hidden: no fade-out again.
    w.Relayout({0, 1, 0});
    EXPECT_TRUE(recorder.rowEntries.empty());

    w.Relayout({0, 0, 0});
    ASSERT_EQ(recorder.rowEntries.size(), 2u);
    EXPECT_EQ(recorder.rowEntries[0].effect, Effect::FadeIn);
    EXPECT_EQ(w.Row(2)->frame(), QRectF(0, 20, 200, 20));
    EXPECT_FALSE(w.Row(2)->isRowHidden());

    w.log.clear();
    w.Relayout({2, 0, 0});
    EXPECT_EQ(w.Row(1)->viewList(), nullptr);
    EXPECT_EQ(w.Row(1)->parentWidget(), nullptr);
    EXPECT_EQ(w.Numbers(w.list->allSubviews()), (std::vector<int>{2, 3}));
    EXPECT_EQ(w.log, QStringList{u"Alpha removed"_qs});
    EXPECT_EQ(w.Row(2)->frame().y(), 0);
}

// Owners that make their rows and let go of the controllers leave the list as their only holder:
// a row leaving must not take the others' controllers with it at the next relayout.
TEST(ListRelayout, ControllersHeldOnlyByTheListOutliveARowLeaving)
{
    ListWindow w(kThree);
    QPointer<ViewListItem> bravo = w.Row(2);
    QPointer<ViewListItem> charlie = w.Row(3);
    std::weak_ptr<ViewListTest::RowController> bravoController = w.controllers[1];
    w.controllers.resize(1);
    ASSERT_FALSE(bravoController.expired());

    w.Relayout({2});
    bravo->setDestinationIndex(1);
    charlie->setDestinationIndex(2);
    w.list->swish(false, QList<ViewListItem*>{bravo.data()});
    ASSERT_TRUE(bravo && charlie);
    EXPECT_NE(bravo->controller(), nullptr);
    EXPECT_NE(charlie->controller(), nullptr);
    EXPECT_EQ(w.list->selectedViews(), QList<ViewListItem*>{bravo.data()});
    EXPECT_EQ(w.list->subviewControllers().size(), 2u);
}

TEST(ListRelayout, TheRequestedSelectionAndOneNotification)
{
    ListWindow w(kThree);
    w.Select({1}, 1);
    w.Relayout({0, 0, 0}, QList<ViewListItem*>{w.Row(2), w.Row(3)});
    EXPECT_EQ(w.Selected(), (std::vector<int>{2, 3}));
    EXPECT_EQ(w.log.count(u"did set selection"_qs), 1);
    w.log.clear();
    w.Relayout({0, 0, 0}, QList<ViewListItem*>{});
    EXPECT_EQ(w.Selected(), std::vector<int>{});
    EXPECT_EQ(w.log.count(u"did set selection"_qs), 1);
}

TEST(ListRelayout, ThePlaceholderShowsOnlyInAnEmptyList)
{
    ListWindow w(kThree);
    auto placeholder = std::make_shared<ViewListTest::RowController>(u"Empty"_qs, &w.log, 50);
    placeholder->MakeRow(placeholder);
    w.list->setEmptyViewListDragTargetView(placeholder->view());
    w.Relayout({1, 1, 1});
    EXPECT_EQ(placeholder->view()->viewList(), w.list);
    EXPECT_FALSE(placeholder->view()->isRowHidden());
    EXPECT_EQ(placeholder->view()->frame(), QRectF(0, 0, 200, 50));
    EXPECT_EQ(w.list->allSubviews().size(), 3);
    EXPECT_EQ(w.list->frame().height(), 53);
    w.Relayout({1, 0, 1});
    EXPECT_EQ(placeholder->view()->viewList(), nullptr);
    EXPECT_EQ(w.Row(2)->frame().y(), 0);
    EXPECT_EQ(w.list->frame().height(), 23);
}

TEST(ListRelayout, HeightsTruncateExtraAndFullWidth)
{
    ListWindow w({u"A"_qs, u"B"_qs}, true, 200, 20.5);
    EXPECT_EQ(w.Row(2)->frame().y(), 20);
    EXPECT_EQ(w.list->frame().height(), 43);

    ListWindow empty({});
    EXPECT_EQ(empty.list->frame().height(), 3);
    empty.list->setExtra(-5);
    empty.list->swish(false);
    EXPECT_EQ(empty.list->frame().height(), 1);

    ViewList loose(QRectF(5, 5, 50, 50));
    loose.setForceFullWidth(true);
    loose.setFrame(QRectF(7, 8, 30, 40));
    EXPECT_EQ(loose.frame(), QRectF(7, 8, 30, 40));
    ASSERT_TRUE(TestSupport::ActivateForTest(&empty.window));
    empty.list->setForceFullWidth(true);
    empty.list->setFrame(QRectF(7, 0, 30, 40));
    EXPECT_EQ(empty.list->frame(), QRectF(0, 0, 200, 40));
}

TEST(ListRelayout, LineScrollFollowsTheSmallestRowHeight)
{
    ListWindow w({});
    const auto add = [&](const QString& title, double height)
    {
        auto controller = std::make_shared<ViewListTest::RowController>(title, &w.log, height);
        controller->MakeRow(controller);
        w.controllers.push_back(controller);
        w.list->addViewListItem(controller->view());
        w.list->swish(false);
    };
    add(u"A"_qs, 24);
    EXPECT_EQ(w.scrollView->lineScroll(), 24);
    add(u"B"_qs, 30);
    EXPECT_EQ(w.scrollView->lineScroll(), 24);
    add(u"C"_qs, 18);
    EXPECT_EQ(w.scrollView->lineScroll(), 18);
}

TEST(ListRelayout, OnlyRowsNearTheVisiblePartHaveShownWidgets)
{
    QStringList titles;
    for (int i = 0; i < 2000; ++i)
        titles << QStringLiteral("Row %1").arg(i, 4, 10, QLatin1Char('0'));
    ListWindow w(titles, true, 200);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    const auto shownWidgets = [&]
    {
        int count = 0;
        for (ViewListItem* row : w.list->allSubviews())
            count += row->isVisible() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(w.list->visibleSubviews().size(), 2000);
    EXPECT_LE(shownWidgets(), 40);
    EXPECT_TRUE(w.Row(1)->isVisible());
    EXPECT_FALSE(w.Row(2000)->isVisible());
    // A far row has the frame the relayout gave it; its widget goes there when it comes into view.
    const QRectF last(0, 1999 * 20, 200, 20);
    EXPECT_EQ(w.Row(2000)->frame(), last);
    EXPECT_NE(QRectF(w.Row(2000)->geometry()), last);
    EXPECT_EQ(w.Row(2000)->viewIndex(), 2000u);
    // Nor is it polished by the event loop, only when shown.
    QApplication::processEvents();
    EXPECT_FALSE(w.Row(2000)->testAttribute(Qt::WA_WState_Polished));
    w.scrollView->scrollToPoint(QPointF(0, w.Row(2000)->frame().bottom() - 200));
    EXPECT_TRUE(w.Row(2000)->isVisible());
    EXPECT_TRUE(w.Row(2000)->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(QRectF(w.Row(2000)->geometry()), last);
    EXPECT_FALSE(w.Row(1)->isVisible());
    EXPECT_LE(shownWidgets(), 40);
    // Reversed: the first row comes into view at the bottom, where its widget now is; the last
    // row's frame is at the top although its widget is not.
    for (int i = 1; i <= 2000; ++i)
        w.Row(i)->setDestinationIndex(2000 - i);
    w.list->swish(false);
    EXPECT_EQ(w.Row(1)->frame(), last);
    EXPECT_TRUE(w.Row(1)->isVisible());
    EXPECT_EQ(QRectF(w.Row(1)->geometry()), last);
    EXPECT_EQ(w.Row(2000)->frame(), QRectF(0, 0, 200, 20));
    EXPECT_FALSE(w.Row(2000)->isVisible());
    EXPECT_EQ(w.list->viewUnderMouse(w.list->convertPointToWindow(QPointF(5, 10))), w.Row(2000));
    w.scrollView->scrollToPoint(QPointF(0, 0));
    EXPECT_EQ(QRectF(w.Row(2000)->geometry()), QRectF(0, 0, 200, 20));
    // Selecting a far row brings it and its widget into view (the list, the window's first focus,
    // may have chosen it already).
    EXPECT_FALSE(w.Row(1)->isVisible());
    w.list->setSingleSelectedView(nullptr);
    w.list->setSingleSelectedView(w.Row(1));
    EXPECT_TRUE(w.Row(1)->isVisible());
    EXPECT_EQ(QRectF(w.Row(1)->geometry()), last);
}

TEST(ListRelayout, AListWhoseScrollViewShowsNothingRealisesItsRowsOnceShown)
{
    QStringList titles;
    for (int i = 0; i < 500; ++i)
        titles << QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0'));
    ListWindow w(titles, true, 200);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    const auto realised = [&]
    {
        int count = 0;
        for (ViewListItem* row : w.list->allSubviews())
            count += row->isHidden() ? 0 : 1;
        return count;
    };
    // Set up while nothing of it shows (a window's column not laid out yet): a relayout that
    // moves every row realises none of them.
    w.scrollView->setHidden(true);
    for (int i = 1; i <= 500; ++i)
        w.Row(i)->setDestinationIndex(500 - i);
    w.list->swish(false);
    EXPECT_EQ(realised(), 0);
    EXPECT_EQ(w.list->visibleSubviews().size(), 500);
    // Shown, it realises the rows in and near view, the first of the new order among them.
    w.scrollView->setHidden(false);
    EXPECT_GT(realised(), 0);
    EXPECT_LE(realised(), 40);
    EXPECT_TRUE(w.Row(500)->isVisible());
    EXPECT_FALSE(w.Row(1)->isVisible());
}
} // namespace

namespace
{
TEST(ListRelayout, AnAnimatedRelayoutHasFinishedWhenItReturns)
{
    ListWindow w(kThree);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({1}, 1);
    for (int i = 1; i <= 3; ++i)
    {
        w.Row(i)->setDestinationIndex(3 - i);
        w.Row(i)->setDestinationIncludeState(i == 2 ? 2 : 0);
    }
    w.list->swish(true, QList<ViewListItem*>{w.Row(3)});
    EXPECT_EQ(w.Row(3)->frame(), QRectF(0, 0, 200, 20));
    EXPECT_EQ(w.Row(1)->frame(), QRectF(0, 20, 200, 20));
    EXPECT_EQ(w.Row(2)->viewList(), nullptr);
    EXPECT_EQ(w.Selected(), std::vector<int>{3});
    EXPECT_EQ(w.log.count(u"did set selection"_qs), 1);
    EXPECT_EQ(w.log.count(u"Bravo removed"_qs), 1);
    EXPECT_EQ(w.list->frame().height(), 43);
}
} // namespace
