// The three icon arrays driven as the switchers drive them: size requests, the selection
// moves, the mouse, the wheel, file drops and the accessible buttons, against a recording
// owner.
#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Views/IconArrayAccessibilityView.h"
#include "Views/IconArrayController.h"
#include "Views/IconArrayHorizontalView.h"
#include "Views/IconArrayIconGridView.h"
#include "Views/IconArrayVerticalView.h"

namespace
{

Platform::TestClock& IconArrayClock()
{
    return static_cast<Platform::TestClock&>(Platform::Clock::Get());
}

class RecordingArrayOwner : public QObject, public IconArrayController, public HUDDrawingController
{
public:
    explicit RecordingArrayOwner(int count) : mCount(count) {}

    int Count() override { return mCount; }
    int selectionIndex() override { return mSelection; }
    void setSelectionIndex(int index) override
    {
        mSelection = index;
        ++selectionsSent;
    }
    QString nameAtIndex(int index) override { return QStringLiteral("Item %1").arg(index); }
    QImage iconAtIndex(int) override
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    }
    bool disabledAtIndex(int) override { return false; }
    bool stopAtIndex(int index) override { return quit.count(index) != 0; }
    bool killAtIndex(int) override { return false; }
    bool questionAtIndex(int) override { return false; }
    bool startAtIndex(int) override { return false; }
    QString emptyMessage() override { return QStringLiteral("Nothing here"); }
    void CommitChangesAndClose() override { ++commits; }
    void openContextualMenu(const QPoint&) override { ++menus; }
    bool RespondsToCommitChangesAndCloseAndOpenFiles() const override { return takesFiles; }
    void CommitChangesAndCloseAndOpenFiles(const QList<QUrl>& files) override { opened.push_back(files); }
    QString windowTitleForAccessibility() const override { return QStringLiteral("Test Switcher"); }
    std::shared_ptr<HUDDrawing> drawing() override { return mDrawing; }

    int mCount;
    int mSelection = 0;
    int selectionsSent = 0;
    int commits = 0;
    int menus = 0;
    bool takesFiles = true;
    std::set<int> quit;
    std::vector<QList<QUrl>> opened;

private:
    std::shared_ptr<HUDDrawing> mDrawing = std::make_shared<HUDDrawing>();
};

// An array of `count` items sized for a working area of `width` by `height`, as a switcher
// lays it out: a size request, then the frame it answered.
template <typename View>
struct Array
{
    Array(int count, int iconSize = 64, double width = 500, double height = 400) : owner(count)
    {
        view.setController(&owner, &owner, &owner);
        view.setIconSize(iconSize);
        Resize(width, height);
    }
    void Resize(double width, double height)
    {
        const QSizeF size = view.GetDesiredSizeForAvailableSize(QSizeF(width + 56, height + 30));
        view.setFrameSize(QSizeF(std::ceil(size.width()), std::ceil(size.height())));
    }
    // The centre of an item as Qt sees it (y down).
    QPointF At(int index) const
    {
        const QRectF cell = view.ItemRect(index);
        return QPointF(cell.center().x(), view.bounds().height() - cell.center().y());
    }
    void Mouse(QEvent::Type type, const QPointF& at)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                             ? Qt::NoButton
                                             : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    void Wheel(QPoint delta)
    {
        QWheelEvent event(At(0), view.mapToGlobal(At(0)), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }
    RecordingArrayOwner owner;
    View view;
};

// ---- Sizes

TEST(IconArrayViews, TheRowSideFollowsTheWidthOnOffer)
{
    for (const auto& [count, side] : {std::pair{10, 50.0}, std::pair{4, 72.0}})
    {
        SCOPED_TRACE(count);
        Array<IconArrayHorizontalView> row(count);
        EXPECT_DOUBLE_EQ(row.view.itemSize(), side);
        EXPECT_EQ(row.view.size(), QSize(int(count * side) + 56, int(side) + 30));
        EXPECT_EQ(row.view.ItemRect(1), QRectF(28 + side, 28, side, side));
    }
}

TEST(IconArrayViews, AListOfTinyIconsHasRowsTwentyFourHighAndAnEmptyListItsMessage)
{
    Array<IconArrayVerticalView> list(3, 8);
    EXPECT_DOUBLE_EQ(list.view.itemSize(), 24);
    EXPECT_EQ(list.view.ItemRect(0), QRectF(28, 28 + 2 * 28, list.view.width() - 56, 24)) << "item 0 at the top";
    const double nameWidth = HUDDrawing::GetProgramSwitcherNameWidth(QStringLiteral("Nothing here"));
    Array<IconArrayVerticalView> empty(0, 8);
    EXPECT_EQ(empty.view.size().height(), 24 + 30);
    EXPECT_DOUBLE_EQ(empty.view.width(), std::ceil(std::max(24 + 4 + 190.0, 24 + 4 + nameWidth) + 56));
}

TEST(IconArrayViews, WithoutItsOwnerAListCellIsOneSquareAtTheOrigin)
{
    IconArrayVerticalView list;
    EXPECT_EQ(list.ItemRect(0), QRectF(0, 0, 24, 24));
}

// ---- Moves

struct ArrayMoveCase
{
    const char* name;
    int count;
    int from;
    std::function<void(IconArrayBase&)> move;
    int to;
};

void PrintTo(const ArrayMoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class IconArrayGridViewMoves : public ::testing::TestWithParam<ArrayMoveCase>
{
};

TEST_P(IconArrayGridViewMoves, MoveAndSendOnlyAChange)
{
    const ArrayMoveCase& c = GetParam();
    Array<IconArrayIconGridView> grid(c.count, 64, 1000, 1000);
    grid.owner.mSelection = c.from;
    c.move(grid.view);
    EXPECT_EQ(grid.owner.mSelection, c.to);
    EXPECT_EQ(grid.owner.selectionsSent, c.to == c.from ? 0 : 1) << "an unchanged selection is not sent";
}

INSTANTIATE_TEST_SUITE_P(
    Table, IconArrayGridViewMoves,
    ::testing::Values(
        ArrayMoveCase{"DownFromZero", 9, 0, [](IconArrayBase& v) { v.MoveSelectionDown(); }, 8},
        ArrayMoveCase{"DownFromThreeWrapsToItself", 9, 3, [](IconArrayBase& v) { v.MoveSelectionDown(); }, 3},
        ArrayMoveCase{"RightOnAShortRow", 9, 8, [](IconArrayBase& v) { v.MoveSelectionRight(); }, 8},
        ArrayMoveCase{"UpFromZero", 9, 0, [](IconArrayBase& v) { v.MoveSelectionUp(); }, 8},
        ArrayMoveCase{"UpFromThree", 9, 3, [](IconArrayBase& v) { v.MoveSelectionUp(); }, 3},
        ArrayMoveCase{"DownAllTheWayFromOne", 9, 1, [](IconArrayBase& v) { v.MoveSelectionDownAllTheWay(); }, 1},
        ArrayMoveCase{"LeftWrapsInTheRow", 9, 0, [](IconArrayBase& v) { v.MoveSelectionLeft(); }, 7},
        ArrayMoveCase{"RightAllTheWay", 9, 2, [](IconArrayBase& v) { v.MoveSelectionRightAllTheWay(); }, 7},
        ArrayMoveCase{"AdvanceWraps", 9, 8, [](IconArrayBase& v) { v.AdvanceSelection(); }, 0},
        ArrayMoveCase{"OneItemNeverMoves", 1, 0, [](IconArrayBase& v) { v.MoveSelectionDown(); }, 0},
        ArrayMoveCase{"OneItemNeverAdvances", 1, 0, [](IconArrayBase& v) { v.AdvanceSelection(); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class IconArrayRowViewMoves : public ::testing::TestWithParam<ArrayMoveCase>
{
};

// A row and a list step both ways whichever arrow is pressed, wrapping at the ends.
TEST_P(IconArrayRowViewMoves, StepAndWrap)
{
    const ArrayMoveCase& c = GetParam();
    Array<IconArrayHorizontalView> row(c.count);
    row.owner.mSelection = c.from;
    c.move(row.view);
    EXPECT_EQ(row.owner.mSelection, c.to);
    Array<IconArrayVerticalView> list(c.count);
    list.owner.mSelection = c.from;
    c.move(list.view);
    EXPECT_EQ(list.owner.mSelection, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IconArrayRowViewMoves,
    ::testing::Values(
        ArrayMoveCase{"RetreatFromZero", 4, 0, [](IconArrayBase& v) { v.RetreatSelection(); }, 3},
        ArrayMoveCase{"AdvanceFromLast", 4, 3, [](IconArrayBase& v) { v.AdvanceSelection(); }, 0},
        ArrayMoveCase{"UpRetreats", 4, 2, [](IconArrayBase& v) { v.MoveSelectionUp(); }, 1},
        ArrayMoveCase{"DownAdvances", 4, 2, [](IconArrayBase& v) { v.MoveSelectionDown(); }, 3},
        ArrayMoveCase{"RightAllTheWayIsOneStep", 4, 1, [](IconArrayBase& v) { v.MoveSelectionRightAllTheWay(); }, 2},
        ArrayMoveCase{"LeftAllTheWayIsOneStep", 4, 1, [](IconArrayBase& v) { v.MoveSelectionLeftAllTheWay(); }, 0},
        ArrayMoveCase{"OneItemNeverRetreats", 1, 0, [](IconArrayBase& v) { v.RetreatSelection(); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IconArrayViews, EachWheelEventIsOneStep)
{
    Array<IconArrayHorizontalView> row(4);
    row.owner.mSelection = 1;
    row.Wheel(QPoint(0, -1200));
    EXPECT_EQ(row.owner.mSelection, 0) << "a negative vertical delta moves up, however large";
    row.Wheel(QPoint(0, 120));
    EXPECT_EQ(row.owner.mSelection, 1);
    row.Wheel(QPoint(120, 0));
    EXPECT_EQ(row.owner.mSelection, 2) << "horizontal only when there is no vertical delta";
    row.Wheel(QPoint(-120, 0));
    EXPECT_EQ(row.owner.mSelection, 1);
    row.Wheel(QPoint(0, 0));
    EXPECT_EQ(row.owner.mSelection, 1);
}

// ---- Mouse

TEST(IconArrayViews, AClickSelectsAndCommitsAtOnce)
{
    Array<IconArrayIconGridView> grid(6);
    grid.Mouse(QEvent::MouseButtonPress, grid.At(4));
    EXPECT_EQ(grid.owner.mSelection, 4);
    EXPECT_TRUE(grid.view.mouseIn());
    grid.Mouse(QEvent::MouseButtonRelease, grid.At(4));
    EXPECT_EQ(grid.owner.commits, 1);
    EXPECT_FALSE(grid.view.mouseIn());
    IconArrayClock().Advance(IconArrayBase::kMenuPressSeconds + 0.1);
    PerformCoalesced::WaitForQueue();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(grid.owner.menus, 0) << "the release cancelled the menu";
}

TEST(IconArrayViews, APressHeldOpensTheMenuAndItsReleaseCommitsNothing)
{
    Array<IconArrayIconGridView> grid(6);
    grid.Mouse(QEvent::MouseButtonPress, grid.At(2));
    IconArrayClock().Advance(IconArrayBase::kMenuPressSeconds - 0.1);
    PerformCoalesced::WaitForQueue();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(grid.owner.menus, 0);
    IconArrayClock().Advance(0.2);
    PerformCoalesced::WaitForQueue();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return grid.owner.menus == 1; }));
    EXPECT_FALSE(grid.view.mouseIn());
    grid.Mouse(QEvent::MouseButtonRelease, grid.At(2));
    EXPECT_EQ(grid.owner.commits, 0);
}

TEST(IconArrayViews, APressOutsideTheItemsDoesNothing)
{
    Array<IconArrayHorizontalView> row(3);
    row.Mouse(QEvent::MouseButtonPress, QPointF(2, 2));
    row.Mouse(QEvent::MouseButtonRelease, QPointF(2, 2));
    EXPECT_EQ(row.owner.commits, 0);
    EXPECT_EQ(row.owner.selectionsSent, 0);
}

TEST(IconArrayViews, ThePointerRestingWhenTheItemsChangeTakesNothingUntilItMovesOn)
{
    Array<IconArrayHorizontalView> row(4);
    row.view.Rebuilt();
    row.Mouse(QEvent::MouseMove, row.At(2));
    EXPECT_EQ(row.owner.mSelection, 0) << "the item under a resting pointer is not selected";
    row.Mouse(QEvent::MouseMove, row.At(2) + QPointF(1, 0));
    EXPECT_EQ(row.owner.mSelection, 0);
    row.Mouse(QEvent::MouseMove, row.At(3));
    EXPECT_EQ(row.owner.mSelection, 3);
    row.view.setEnableMouseRollover(false);
    row.Mouse(QEvent::MouseMove, row.At(1));
    EXPECT_EQ(row.owner.mSelection, 3) << "rollover off";
}

// ---- Drops

struct IconArrayDrag
{
    explicit IconArrayDrag(QList<QUrl> urls) { data.setUrls(urls); }
    // True when the view would take a drop at `at`.
    bool Over(QWidget& view, const QPointF& at)
    {
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        return move.isAccepted();
    }
    bool Drop(QWidget& view, const QPointF& at)
    {
        QDropEvent drop(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &drop);
        return drop.isAccepted();
    }
    QMimeData data;
};

TEST(IconArrayViews, LocalFilesDroppedOnAnUnmarkedItemReachTheOwner)
{
    Array<IconArrayIconGridView> grid(5);
    IconArrayDrag drag({QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt")), QUrl(QStringLiteral("https://example.com/x")),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/two words.txt"))});
    ASSERT_TRUE(drag.Over(grid.view, grid.At(3)));
    EXPECT_EQ(grid.owner.mSelection, 3);
    EXPECT_TRUE(grid.view.dragTarget());
    ASSERT_TRUE(drag.Drop(grid.view, grid.At(3)));
    ASSERT_EQ(grid.owner.opened.size(), 1u);
    EXPECT_EQ(grid.owner.opened[0], (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt")),
                                                 QUrl::fromLocalFile(QStringLiteral("/tmp/two words.txt"))}))
        << "one file URL per local file; other URIs skipped";
}

TEST(IconArrayViews, DropsAreRefusedOverAQuitMarkAndByOwnersThatTakeNoFiles)
{
    Array<IconArrayIconGridView> grid(5);
    grid.owner.quit.insert(1);
    IconArrayDrag drag({QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt"))});
    EXPECT_FALSE(drag.Over(grid.view, grid.At(1)));
    EXPECT_EQ(grid.owner.mSelection, 1) << "the marked item is still selected under the drag";
    EXPECT_FALSE(grid.view.dragTarget());
    EXPECT_FALSE(drag.Drop(grid.view, grid.At(1)));
    EXPECT_TRUE(grid.owner.opened.empty());

    Array<IconArrayIconGridView> other(5);
    other.owner.takesFiles = false;
    EXPECT_FALSE(drag.Over(other.view, other.At(2)));
    EXPECT_FALSE(drag.Drop(other.view, other.At(2)));
    EXPECT_TRUE(other.owner.opened.empty());
}

TEST(IconArrayViews, NothingButFilesDroppedIsRefused)
{
    Array<IconArrayIconGridView> grid(3);
    IconArrayDrag drag({QUrl(QStringLiteral("https://example.com/x"))});
    ASSERT_TRUE(drag.Over(grid.view, grid.At(1)));
    EXPECT_FALSE(drag.Drop(grid.view, grid.At(1)));
    EXPECT_TRUE(grid.owner.opened.empty());
    EXPECT_FALSE(grid.view.dragTarget());
}

// ---- Accessibility

TEST(IconArrayViews, EachItemIsAButtonWhosePressCommitsOnTheNextTurn)
{
    Array<IconArrayHorizontalView> row(3);
    row.view.show();
    QAccessibleInterface* array = QAccessible::queryAccessibleInterface(&row.view);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->text(QAccessible::Name), QStringLiteral("Test Switcher"));
    ASSERT_EQ(array->childCount(), 3);
    QAccessibleInterface* item = array->child(2);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->role(), QAccessible::Button);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Item 2"));
    const QRectF cell = row.view.ItemRect(2);
    EXPECT_EQ(item->rect().topLeft(),
              row.view.mapToGlobal(QPoint(int(cell.x()), int(row.view.bounds().height() - cell.bottom()))));
    EXPECT_EQ(static_cast<IconArrayAccessibilityView*>(item)->accessibilityFrameInParentSpace(), cell);

    row.owner.mCount = 2;
    EXPECT_EQ(array->childCount(), 2) << "surplus elements are kept but not listed";
    row.owner.mCount = 3;
    EXPECT_EQ(array->child(2), item) << "and reused";

    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(row.owner.mSelection, 2);
    EXPECT_EQ(row.owner.commits, 0) << "not within the press";
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return row.owner.commits == 1; }));
    EXPECT_TRUE(item->state().selected);
}

TEST(IconArrayViews, APressAfterTheOwnerWentDoesNothing)
{
    auto owner = std::make_unique<RecordingArrayOwner>(2);
    IconArrayHorizontalView row;
    row.setController(owner.get(), owner.get(), owner.get());
    row.GetDesiredSizeForAvailableSize(QSizeF(400, 200));
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(&row)->child(1);
    ASSERT_TRUE(item);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The commit is queued; the owner goes before it runs. Calling into it would crash here.
    owner.reset();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&row)->childCount(), 0);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    TestSupport::RunPendingEvents();
}

} // namespace
