// Where the icon arrays of the switchers put their items and how their selection moves: the
// one row, the grid of at most eight columns and the list with names beside the icons. Kept
// apart from the views so that the rules hold whatever draws them.
//
// Coordinates are the views' own, y up, as the heads-up drawing takes them. The working area
// leaves 28 points at the left, right and bottom, where the selected name's label goes, and 2
// at the top.
#pragma once

#include <vector>

#include <QRectF>
#include <QSizeF>

namespace IconArrayGeometry
{

inline constexpr double kMarginWidth = 56;  // left and right together
inline constexpr double kMarginHeight = 30; // top and bottom together
inline constexpr double kSideMargin = 28; // also the bottom band
// Space between grid rows, for the name label.
inline constexpr double kGridRowGap = 28;
// Space between list rows, and between a list icon and its name.
inline constexpr double kListGap = 4;
// The narrowest list row besides its icon.
inline constexpr double kListMinimumNameWidth = 190;
inline constexpr int kGridMaximumColumns = 8;

QRectF WorkingBounds(const QRectF& bounds);

// Selection steps of the row and list: they wrap; with fewer than two items nothing moves.
int Advance(int selection, int count);
int Retreat(int selection, int count);

struct Horizontal
{
    int count = 0;
    double side = 0;
};
// `available` is the whole size on offer, margins included; so is the desired size.
Horizontal LayoutHorizontal(int count, int iconSize, const QSizeF& available);
QSizeF DesiredSize(const Horizontal& layout);
QRectF ItemRect(const Horizontal& layout, const QRectF& working, int index);

struct Grid
{
    int count = 0;
    int rows = 1;
    int columns = 1;
    double side = 0;
};
Grid LayoutGrid(int count, int iconSize, const QSizeF& available);
QSizeF DesiredSize(const Grid& layout);
// Row 0 at the top (the highest y).
QRectF ItemRect(const Grid& layout, const QRectF& working, int index);

enum class GridMove
{
    Left,
    Right,
    Up,
    Down,
    LeftAllTheWay,
    RightAllTheWay,
    UpAllTheWay,
    DownAllTheWay,
};
// The selection after the move; `selection` itself when nothing moves.
int MoveInGrid(const Grid& layout, int selection, GridMove move);

struct Vertical
{
    int count = 0;
    double cell = 0;  // the height of a row and the side of its icon square
    double width = 0; // the desired width without margins
};
// `nameWidths` are the label widths of the items' names; with no items, the one width of the
// empty message.
Vertical LayoutVertical(int count, int iconSize, const QSizeF& available, const std::vector<double>& nameWidths);
QSizeF DesiredSize(const Vertical& layout);
// Item 0 at the top (the highest y), the working area's full width.
QRectF ItemRect(const Vertical& layout, const QRectF& working, int index);

// The first item whose cell holds the point; -1 when none.
template <typename Layout>
int HitTest(const Layout& layout, const QRectF& working, const QPointF& point)
{
    for (int i = 0; i < layout.count; ++i)
        if (ItemRect(layout, working, i).contains(point))
            return i;
    return -1;
}

// An item's icon within its cell, the badge area at the icon's lower right, and the launch
// badge's area: smaller when it sits over a close, quit or force-quit badge (quit and relaunch).
QRectF IconRect(const QRectF& cell);
QRectF BadgeRect(const QRectF& icon);
QRectF LaunchBadgeRect(const QRectF& icon, bool overFirstBadge);

} // namespace IconArrayGeometry
