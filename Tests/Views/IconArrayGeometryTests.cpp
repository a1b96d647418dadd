#include <string>

#include <gtest/gtest.h>

#include "Views/IconArrayGeometry.h"

using namespace IconArrayGeometry;

namespace
{

// A size on offer whose working area is `width` by `height`.
QSizeF Offered(double width, double height)
{
    return QSizeF(width + kMarginWidth, height + kMarginHeight);
}

TEST(IconArrayGeometry, WorkingBoundsLeaveTheLabelBandAtTheBottom)
{
    EXPECT_EQ(WorkingBounds(QRectF(0, 0, 300, 200)), QRectF(28, 28, 244, 170));
}

struct RowCase
{
    int count;
    double side;
};

class IconArrayRow : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(IconArrayRow, SideIsTheIconPlusEightUnlessTheRowIsTooNarrow)
{
    const RowCase& c = GetParam();
    const Horizontal layout = LayoutHorizontal(c.count, 64, Offered(500, 400));
    EXPECT_DOUBLE_EQ(layout.side, c.side);
    EXPECT_EQ(DesiredSize(layout), Offered(std::max(c.count, 1) * c.side, c.side));
    const QRectF working = WorkingBounds(QRectF(QPointF(), DesiredSize(layout)));
    EXPECT_EQ(ItemRect(layout, working, 1), QRectF(28 + c.side, 28, c.side, c.side));
}

INSTANTIATE_TEST_SUITE_P(Table, IconArrayRow, ::testing::Values(RowCase{10, 50}, RowCase{4, 72}, RowCase{0, 72}));

TEST(IconArrayGeometry, GridOfNineIsEightColumnsByTwoRows)
{
    const Grid grid = LayoutGrid(9, 64, Offered(1000, 1000));
    EXPECT_EQ(grid.columns, 8);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_DOUBLE_EQ(grid.side, 72);
    EXPECT_EQ(DesiredSize(grid), Offered(8 * 72, 2 * 100 - 28));
    const QRectF working(28, 28, 8 * 72, 172);
    EXPECT_EQ(ItemRect(grid, working, 0), QRectF(28, 128, 72, 72));
    EXPECT_EQ(ItemRect(grid, working, 8), QRectF(28, 28, 72, 72));
    EXPECT_EQ(ItemRect(grid, working, 7), QRectF(28 + 7 * 72, 128, 72, 72));
    // The height on offer limits the side too.
    EXPECT_DOUBLE_EQ(LayoutGrid(9, 64, Offered(1000, 100)).side, 36);
}

struct GridMoveCase
{
    int count;
    int from;
    GridMove move;
    int to;
};

class IconArrayGridMoves : public ::testing::TestWithParam<GridMoveCase>
{
};

std::string GridMoveName(const ::testing::TestParamInfo<GridMoveCase>& info)
{
    static const char* const kMoves[] = {"Left", "Right", "Up", "Down", "LeftAll", "RightAll", "UpAll", "DownAll"};
    return kMoves[int(info.param.move)] + std::string("From") + std::to_string(info.param.from);
}

TEST_P(IconArrayGridMoves, FollowTheTable)
{
    const GridMoveCase& c = GetParam();
    const Grid grid = LayoutGrid(c.count, 64, Offered(2000, 2000));
    EXPECT_EQ(MoveInGrid(grid, c.from, c.move), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    NineItems, IconArrayGridMoves,
    ::testing::Values(GridMoveCase{9, 0, GridMove::Down, 8}, GridMoveCase{9, 3, GridMove::Down, 3},
                      GridMoveCase{9, 8, GridMove::Down, 0}, GridMoveCase{9, 8, GridMove::Right, 8},
                      GridMoveCase{9, 7, GridMove::Right, 0}, GridMoveCase{9, 0, GridMove::Left, 7},
                      GridMoveCase{9, 8, GridMove::Left, 8}, GridMoveCase{9, 0, GridMove::Up, 8},
                      GridMoveCase{9, 3, GridMove::Up, 3}, GridMoveCase{9, 8, GridMove::Up, 0},
                      GridMoveCase{9, 1, GridMove::DownAllTheWay, 1}, GridMoveCase{9, 0, GridMove::DownAllTheWay, 8},
                      GridMoveCase{9, 8, GridMove::UpAllTheWay, 0}, GridMoveCase{9, 5, GridMove::LeftAllTheWay, 0},
                      GridMoveCase{9, 2, GridMove::RightAllTheWay, 7},
                      GridMoveCase{9, 8, GridMove::RightAllTheWay, 8}),
    GridMoveName);

INSTANTIATE_TEST_SUITE_P(
    OneItem, IconArrayGridMoves,
    ::testing::Values(GridMoveCase{1, 0, GridMove::Left, 0}, GridMoveCase{1, 0, GridMove::Right, 0},
                      GridMoveCase{1, 0, GridMove::Up, 0}, GridMoveCase{1, 0, GridMove::Down, 0},
                      GridMoveCase{1, 0, GridMove::RightAllTheWay, 0},
                      GridMoveCase{1, 0, GridMove::DownAllTheWay, 0}),
    GridMoveName);

INSTANTIATE_TEST_SUITE_P(
    ThreeRows, IconArrayGridMoves,
    ::testing::Values(GridMoveCase{20, 2, GridMove::Up, 18}, GridMoveCase{20, 5, GridMove::Up, 13},
                      GridMoveCase{20, 13, GridMove::Down, 5}, GridMoveCase{20, 5, GridMove::DownAllTheWay, 13},
                      GridMoveCase{20, 17, GridMove::Right, 18}, GridMoveCase{20, 19, GridMove::Right, 16},
                      GridMoveCase{20, 16, GridMove::Left, 19}),
    GridMoveName);

struct StepCase
{
    int count;
    int selection;
    int advanced;
    int retreated;
};

class IconArraySteps : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(IconArraySteps, Wrap)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(Advance(c.selection, c.count), c.advanced);
    EXPECT_EQ(Retreat(c.selection, c.count), c.retreated);
}

INSTANTIATE_TEST_SUITE_P(Table, IconArraySteps,
                         ::testing::Values(StepCase{5, 4, 0, 3}, StepCase{5, 0, 1, 4}, StepCase{1, 0, 0, 0},
                                           StepCase{0, 0, 0, 0}));

TEST(IconArrayGeometry, ListIconsAreAtLeast24High)
{
    const Vertical small = LayoutVertical(3, 8, Offered(400, 1000), {50, 300});
    EXPECT_DOUBLE_EQ(small.cell, 24);
    EXPECT_DOUBLE_EQ(small.width, 24 + 4 + 300);
    EXPECT_EQ(DesiredSize(small), Offered(328, 3 * 28 - 4));
    const QRectF working(28, 28, 328, 80);
    EXPECT_EQ(ItemRect(small, working, 0), QRectF(28, 84, 328, 24));
    EXPECT_EQ(ItemRect(small, working, 2), QRectF(28, 28, 328, 24));

    const Vertical large = LayoutVertical(2, 64, Offered(400, 1000), {});
    EXPECT_DOUBLE_EQ(large.cell, 72);
    EXPECT_DOUBLE_EQ(large.width, 72 + 4 + 190);
    // Too little height shrinks the rows.
    EXPECT_DOUBLE_EQ(LayoutVertical(4, 64, Offered(400, 96), {}).cell, 21);
}

TEST(IconArrayGeometry, AnEmptyListIsOneRowWideEnoughForItsMessage)
{
    const Vertical empty = LayoutVertical(0, 32, Offered(400, 1000), {250});
    EXPECT_DOUBLE_EQ(empty.cell, 40);
    EXPECT_DOUBLE_EQ(empty.width, 40 + 4 + 250);
    EXPECT_EQ(DesiredSize(empty), Offered(294, 40));
}

TEST(IconArrayGeometry, HitTestingFindsTheCellUnderThePoint)
{
    const Horizontal row = LayoutHorizontal(3, 64, Offered(500, 100));
    const QRectF working(28, 28, 216, 72);
    EXPECT_EQ(HitTest(row, working, QPointF(30, 30)), 0);
    EXPECT_EQ(HitTest(row, working, QPointF(28 + 72 * 2 + 1, 99)), 2);
    EXPECT_EQ(HitTest(row, working, QPointF(10, 30)), -1);
    EXPECT_EQ(HitTest(row, working, QPointF(40, 10)), -1);
}

TEST(IconArrayGeometry, TheLaunchBadgeShrinksOverAQuitBadge)
{
    const QRectF icon = IconRect(QRectF(0, 0, 108, 108));
    EXPECT_EQ(icon, QRectF(4, 4, 100, 100));
    EXPECT_EQ(BadgeRect(icon), QRectF(50, 8, 50, 50));
    EXPECT_EQ(LaunchBadgeRect(icon, false), QRectF(50, 8, 50, 50));
    EXPECT_EQ(LaunchBadgeRect(icon, true), QRectF(58, 16, 34, 34));
}

} // namespace
