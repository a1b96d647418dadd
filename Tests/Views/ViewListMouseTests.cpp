// Rows under the mouse, driven by Qt mouse events: clicks select on release, drags carry the
// selection out or select a range, command toggles, shift extends, and clicks reach the row's
// controller after the owner heard of the selection. Also what accessibility reads of a row.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "Platform/Clock.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "ViewListTestSupport.h"

using ViewListTest::ListWindow;

namespace
{
const QStringList kViewListMouseFive = {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs};
constexpr auto kViewListMouseCommand = Qt::ControlModifier;
constexpr auto kViewListMouseOption = Qt::AltModifier;
constexpr auto kViewListMouseControl = Qt::MetaModifier;
constexpr auto kViewListMouseShift = Qt::ShiftModifier;

Platform::TestClock& Clock()
{
    return static_cast<Platform::TestClock&>(*Platform::Clock::Current());
}

struct CapturedDrag
{
    int count = 0;
    QVDraggingItem item;
};

// Drags out of the list are captured, not run.
class MouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVDragSession::SetRunner(
            [this](QWidget*, const QVDraggingItem& item, const QVMouseEvent&, uint64_t)
            {
                ++drag.count;
                drag.item = item;
                return uint64_t(kQVDragOperationCopy);
            });
    }
    void TearDown() override { QVDragSession::SetRunner(nullptr); }

    static QPoint Middle(ViewListItem* row) { return QPoint(50, 10); }
    // A point of `other` in `row`'s Qt coordinates (the pressed row keeps the mouse).
    static QPoint Over(ViewListItem* row, ViewListItem* other, QPoint inOther = QPoint(50, 10))
    {
        return row->mapFrom(row->window(), other->mapTo(other->window(), inOther));
    }
    static QStringList Heard(const QStringList& log)
    {
        QStringList heard;
        for (const QString& line : log)
            if ((!line.endsWith(u" selection"_qs) || line == u"did set selection"_qs) &&
                line != u"first responder"_qs)
                heard << line;
        return heard;
    }

    CapturedDrag drag;
};

TEST_F(MouseTest, AClickSelectsOnReleaseAndTheOwnerHearsOnce)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({1, 2, 3}, 1);
    QTest::mousePress(w.Row(2), Qt::LeftButton, {}, Middle(w.Row(2)));
    EXPECT_EQ(w.Selected(), (std::vector<int>{1, 2, 3}));
    QTest::mouseRelease(w.Row(2), Qt::LeftButton, {}, Middle(w.Row(2)));
    EXPECT_EQ(w.Selected(), std::vector<int>{2});
    EXPECT_EQ(Heard(w.log), QStringList());
    Clock().Advance(0.001);
    EXPECT_EQ(Heard(w.log), QStringList{u"did set selection"_qs});
    EXPECT_EQ(drag.count, 0);
}

TEST_F(MouseTest, DraggingASelectedRowFarEnoughCarriesTheSelection)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({1, 2, 3}, 1);
    QTest::mousePress(w.Row(2), Qt::LeftButton, {}, QPoint(50, 5));
    QTest::mouseMove(w.Row(2), QPoint(57, 5));
    EXPECT_EQ(drag.count, 0); // 7 sideways is not far enough
    QTest::mouseMove(w.Row(2), QPoint(50, 9));
    ASSERT_EQ(drag.count, 1); // 2 × 4 down is
    ASSERT_EQ(drag.item.contents.size(), 1u);
    EXPECT_EQ(drag.item.contents[0].data, "Alpha\nBravo\nCharlie");
    EXPECT_EQ(drag.item.frame, QRectF(0, 0, 200, 60));
    QTest::mouseRelease(w.Row(2), Qt::LeftButton, {}, QPoint(50, 9));
    EXPECT_EQ(w.Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(w.log.contains(u"drag ended 1"_qs));
}

TEST_F(MouseTest, WithoutAnItemADragFromAnUnselectedRowSelectsARange)
{
    ListWindow w(kViewListMouseFive);
    w.owner->suppliesItems = false;
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({5}, 5);
    QTest::mousePress(w.Row(2), Qt::LeftButton, {}, Middle(w.Row(2)));
    QTest::mouseMove(w.Row(2), Over(w.Row(2), w.Row(3)));
    QTest::mouseMove(w.Row(2), Over(w.Row(2), w.Row(4)));
    QTest::mouseRelease(w.Row(2), Qt::LeftButton, {}, Over(w.Row(2), w.Row(4)));
    EXPECT_EQ(w.Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(w.Anchor(), 2);
    EXPECT_EQ(drag.count, 0);
}

TEST_F(MouseTest, CommandClickTogglesAndCommandDragTogglesEachRowEntered)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({1, 3}, 1);
    QTest::mouseClick(w.Row(3), Qt::LeftButton, kViewListMouseCommand, Middle(w.Row(3)));
    EXPECT_EQ(w.Selected(), std::vector<int>{1});
    EXPECT_EQ(w.Anchor(), 1);
    QTest::mouseClick(w.Row(4), Qt::LeftButton, kViewListMouseCommand, Middle(w.Row(4)));
    EXPECT_EQ(w.Selected(), (std::vector<int>{1, 4}));
    EXPECT_EQ(w.Anchor(), 4);

    w.Select({}, 0);
    QTest::mousePress(w.Row(2), Qt::LeftButton, kViewListMouseCommand, Middle(w.Row(2)));
    QTest::mouseMove(w.Row(2), Over(w.Row(2), w.Row(3)));
    EXPECT_EQ(w.Selected(), (std::vector<int>{2, 3}));
    QTest::mouseMove(w.Row(2), Over(w.Row(2), w.Row(2)));
    QTest::mouseRelease(w.Row(2), Qt::LeftButton, kViewListMouseCommand, Middle(w.Row(2)));
    EXPECT_EQ(w.Selected(), std::vector<int>{});
    EXPECT_EQ(Heard(w.log), QStringList{u"did set selection"_qs});
}

TEST_F(MouseTest, ShiftClickExtendsFromTheAnchorExceptInASingleSelectionList)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({2}, 2);
    QTest::mouseClick(w.Row(4), Qt::LeftButton, kViewListMouseShift, Middle(w.Row(4)));
    EXPECT_EQ(w.Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(w.Anchor(), 2);

    ListWindow single(kViewListMouseFive, false);
    ASSERT_TRUE(TestSupport::ActivateForTest(&single.window));
    single.Select({2}, 2);
    QTest::mouseClick(single.Row(4), Qt::LeftButton, kViewListMouseShift, Middle(single.Row(4)));
    EXPECT_EQ(single.Selected(), std::vector<int>{4});
}

TEST_F(MouseTest, DoubleOptionAndControlClicksReachTheControllerAfterTheSelection)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({1}, 1);
    // A double click as the window system delivers it: press, release, double-click press, release.
    const auto send = [&](QEvent::Type type, ulong time)
    {
        const QPointF local(50, 10);
        QMouseEvent event(type, local, w.Row(3)->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(w.Row(3), &event);
    };
    send(QEvent::MouseButtonPress, 1000000);
    send(QEvent::MouseButtonRelease, 1000010);
    send(QEvent::MouseButtonPress, 1000100);
    send(QEvent::MouseButtonDblClick, 1000100);
    send(QEvent::MouseButtonRelease, 1000110);
    Clock().Advance(0.001);
    EXPECT_EQ(Heard(w.log), (QStringList{u"did set selection"_qs, u"Charlie double click"_qs}));

    w.Select({1}, 1);
    QTest::mouseClick(w.Row(2), Qt::LeftButton, kViewListMouseOption, Middle(w.Row(2)));
    Clock().Advance(0.001);
    EXPECT_EQ(Heard(w.log), (QStringList{u"did set selection"_qs, u"Bravo option click"_qs}));

    w.Select({1}, 1);
    QTest::mouseClick(w.Row(2), Qt::LeftButton, kViewListMouseControl, Middle(w.Row(2)));
    Clock().Advance(0.001);
    EXPECT_EQ(Heard(w.log), QStringList());
    EXPECT_EQ(w.Selected(), std::vector<int>{1});
}

TEST_F(MouseTest, TheDragPictureShowsFortyRowsAboveThePressedOneLinedUp)
{
    QStringList titles;
    for (int i = 1; i <= 60; ++i)
        titles << QStringLiteral("Row %1").arg(i, 2, 10, QLatin1Char('0'));
    ListWindow w(titles, true, 400);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    std::vector<int> selected;
    for (int i = 2; i <= 52; ++i)
        selected.push_back(i);
    w.Select(selected, 2);
    ViewListItem* pressed = w.Row(52);
    const QVDraggingItem item =
        w.list->DraggingItemFor(pressed, w.list->selectedViews(), {{u"text/plain"_qs, "x"}});
    // Rows 12 to 52: forty above and the pressed row.
    EXPECT_EQ(item.picture.height(), 41 * 20);
    EXPECT_EQ(item.picture.width(), 200);
    EXPECT_EQ(item.frame, QRectF(0, pressed->frame().y() - 40 * 20, 200, 41 * 20));
    EXPECT_EQ(item.frame.top(), w.Row(12)->frame().top());
    // Selected rows paint their highlight; the picture shows it at 60 %.
    const QColor pixel = item.picture.pixelColor(100, 10);
    EXPECT_NEAR(pixel.alpha(), 153, 2);
}

// A press at `point` of `row` through the window, as the window system delivers it.
void ClickThroughWindow(ListWindow& w, ViewListItem* row, QPoint point = QPoint(50, 10))
{
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, row->mapTo(&w.window, point));
    Clock().Advance(0.001);
}

TEST(ListHitTesting, AControllerReplacingTheHitViewChangesWhoGetsTheClick)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    ClickThroughWindow(w, w.Row(2));
    EXPECT_EQ(w.Selected(), std::vector<int>{2});

    // Row 2 hands its presses to row 4; the point it is asked about is the list's.
    std::optional<QPointF> askedAt;
    w.controllers[1]->hitTestAnswer = [&](const QPointF& point, QVView* hit) -> std::optional<QVView*>
    {
        if (hit != w.Row(2))
            return std::nullopt;
        askedAt = point;
        return w.Row(4);
    };
    ClickThroughWindow(w, w.Row(2), QPoint(50, 5));
    EXPECT_EQ(w.Selected(), std::vector<int>{4});
    EXPECT_EQ(askedAt, QPointF(50, 25));

    // An answer of no view lets the press reach nobody: the selection stays.
    w.controllers[1]->hitTestAnswer = [](const QPointF&, QVView*) { return std::optional<QVView*>(nullptr); };
    w.log.clear();
    ClickThroughWindow(w, w.Row(2));
    EXPECT_EQ(w.Selected(), std::vector<int>{4});
    EXPECT_EQ(w.log, QStringList());
}

TEST(ListHitTesting, AHiddenRowsControllerIsNotAsked)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    // Were it asked, row 2 would take every press to row 5.
    w.controllers[1]->hitTestAnswer = [&](const QPointF&, QVView*)
    { return std::optional<QVView*>(w.Row(5)); };
    w.Relayout({0, 1, 0, 0, 0});
    // On top, the hidden row is the first the list would ask.
    w.Row(2)->raise();
    w.controllers[1]->hitTestQueries = 0;
    ASSERT_EQ(w.Row(3)->frame().y(), 20);
    ClickThroughWindow(w, w.Row(3));
    EXPECT_EQ(w.Selected(), std::vector<int>{3});
    EXPECT_EQ(w.controllers[1]->hitTestQueries, 0);

    // Shown again but inside a hidden list it is not asked either, and answers for itself.
    w.Relayout({0, 0, 0, 0, 0});
    w.scrollView->hide();
    const QPointF inRow2 = w.Row(2)->frame().center();
    w.controllers[1]->hitTestQueries = 0;
    EXPECT_EQ(w.Row(2)->hitTest(inRow2), w.Row(2));
    EXPECT_EQ(w.list->hitTest(w.list->convertPointToSuperview(inRow2)), w.Row(2));
    EXPECT_EQ(w.controllers[1]->hitTestQueries, 0);
    w.scrollView->show();
    EXPECT_EQ(w.Row(2)->hitTest(inRow2), w.Row(5));
    EXPECT_EQ(w.controllers[1]->hitTestQueries, 1);
}

TEST(ListCursorRects, ACursorRectangleAddedByTheControllerShapesThePointer)
{
    ListWindow w(kViewListMouseFive);
    w.controllers[2]->cursorOnTheLeft = Qt::OpenHandCursor;
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    const auto shapeOver = [&](ViewListItem* row, QPoint point)
    {
        const QPoint inWindow = row->mapTo(&w.window, point);
        QTest::mouseMove(w.window.windowHandle(), inWindow);
        for (QWidget* widget = w.window.childAt(inWindow); widget; widget = widget->parentWidget())
            if (widget->testAttribute(Qt::WA_SetCursor))
                return widget->cursor().shape();
        return Qt::ArrowCursor;
    };
    EXPECT_EQ(shapeOver(w.Row(3), {10, 10}), Qt::OpenHandCursor);
    EXPECT_EQ(shapeOver(w.Row(3), {60, 10}), Qt::ArrowCursor);
    EXPECT_EQ(shapeOver(w.Row(2), {10, 10}), Qt::ArrowCursor);
    EXPECT_EQ(w.controllers[2]->cursorResets, 1);

    // Moved up by a relayout, the row asks its controller again and the hand moves with it.
    w.Relayout({1, 0, 0, 0, 0});
    ASSERT_EQ(w.Row(3)->frame().y(), 20);
    EXPECT_EQ(shapeOver(w.Row(3), {10, 5}), Qt::OpenHandCursor);
    EXPECT_EQ(w.controllers[2]->cursorResets, 2);
    EXPECT_EQ(shapeOver(w.Row(4), {10, 10}), Qt::ArrowCursor);
}

TEST(ListAccessibility, ARowAnswersThroughItsController)
{
    ListWindow w(kViewListMouseFive);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({1}, 1);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(w.Row(3));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), u"Charlie"_qs);
    EXPECT_FALSE(row->state().selected);
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.Selected(), std::vector<int>{3});
    EXPECT_TRUE(row->state().selected);

    w.controllers[2]->accessibilityString = u"Third row"_qs;
    EXPECT_EQ(row->text(QAccessible::Name), u"Third row"_qs);
    EXPECT_EQ(w.Row(3)->accessibilityTitle(), u"Third row"_qs);
    // A controller with no optional answers: no label, no role description, selected as drawn.
    w.controllers[3]->hasTitle = false;
    EXPECT_EQ(w.Row(4)->accessibilityLabel(), std::nullopt);
    EXPECT_EQ(w.Row(4)->accessibilityRoleDescription(), std::nullopt);
    EXPECT_EQ(w.Row(4)->typeAheadString(), std::nullopt);
    EXPECT_FALSE(w.Row(4)->isAccessibilitySelected());
}

TEST(ListAccessibility, TheListHoldsTheRowsItShowsInTheirOrder)
{
    ListWindow w(kViewListMouseFive);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    const auto names = [&] {
        QStringList shown;
        for (int i = 0; i < list->childCount(); ++i)
            shown << list->child(i)->text(QAccessible::Name);
        return shown;
    };
    EXPECT_EQ(names(), kViewListMouseFive);
    // A row hidden by a relayout (a search) is not the reader's; the others keep their order and
    // their places answer back.
    w.Relayout({0, 1, 0, 0, 0});
    EXPECT_EQ(names(), (QStringList{u"Alpha"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs}));
    EXPECT_EQ(list->indexOfChild(QAccessible::queryAccessibleInterface(w.Row(4))), 2);
    EXPECT_EQ(list->indexOfChild(QAccessible::queryAccessibleInterface(w.Row(2))), -1);
}
} // namespace
