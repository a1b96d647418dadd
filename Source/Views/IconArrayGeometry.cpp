#include "Views/IconArrayGeometry.h"

#include <algorithm>

namespace IconArrayGeometry
{

QRectF WorkingBounds(const QRectF& bounds)
{
    return QRectF(bounds.x() + kSideMargin, bounds.y() + kSideMargin, bounds.width() - kMarginWidth,
                  bounds.height() - kMarginHeight);
}

int Advance(int selection, int count)
{
    return count > 1 ? (selection + 1) % count : selection;
}

int Retreat(int selection, int count)
{
    return count > 1 ? (count + selection - 1) % count : selection;
}

namespace
{

QSizeF LessMargins(const QSizeF& size)
{
    return QSizeF(size.width() - kMarginWidth, size.height() - kMarginHeight);
}

QSizeF WithMargins(const QSizeF& size)
{
    return QSizeF(size.width() + kMarginWidth, size.height() + kMarginHeight);
}

} // namespace

Horizontal LayoutHorizontal(int count, int iconSize, const QSizeF& available)
{
    const int n = std::max(count, 1);
    const QSizeF inner = LessMargins(available);
    return Horizontal{count, std::min(inner.width() / n, double(iconSize) + 8)};
}

QSizeF DesiredSize(const Horizontal& layout)
{
    return WithMargins(QSizeF(std::max(layout.count, 1) * layout.side, layout.side));
}

QRectF ItemRect(const Horizontal& layout, const QRectF& working, int index)
{
    return QRectF(working.x() + index * layout.side, working.y(), layout.side, layout.side);
}

Grid LayoutGrid(int count, int iconSize, const QSizeF& available)
{
    const int m = std::max(count, 1);
    const int columns = std::min(m, kGridMaximumColumns);
    const int rows = (m + columns - 1) / columns;
    const QSizeF inner = LessMargins(available);
    const double side = std::min({double(iconSize) + 8, inner.width() / columns,
                                  (inner.height() + kGridRowGap) / rows - kGridRowGap});
    return Grid{count, rows, columns, side};
}

QSizeF DesiredSize(const Grid& layout)
{
    return WithMargins(
        QSizeF(layout.columns * layout.side, layout.rows * (layout.side + kGridRowGap) - kGridRowGap));
}

QRectF ItemRect(const Grid& layout, const QRectF& working, int index)
{
    const int column = index % layout.columns;
    const int row = index / layout.columns;
    return QRectF(working.x() + column * layout.side,
                  working.y() + (layout.rows - row - 1) * (layout.side + kGridRowGap), layout.side, layout.side);
}

int MoveInGrid(const Grid& layout, int selection, GridMove move)
{
    const int n = layout.count;
    const int c = layout.columns;
    if (n < 2 || c < 1 || selection < 0 || selection >= n)
        return selection;
    const int column = selection % c;
    const int rowStart = selection - column;
    // The same column in the last row that reaches it.
    auto lowestInColumn = [&]
    {
        int target = (layout.rows - 1) * c + column;
        if (target >= n)
            target -= c;
        return target;
    };
    switch (move)
    {
    case GridMove::Left:
        return std::min(rowStart + (column + c - 1) % c, n - 1);
    case GridMove::Right:
    {
        const int target = rowStart + (column + 1) % c;
        return target < n ? target : rowStart;
    }
    case GridMove::LeftAllTheWay:
        return std::min(rowStart, n - 1);
    case GridMove::RightAllTheWay:
        return std::min(rowStart + c - 1, n - 1);
    case GridMove::Up:
        return selection >= c ? selection - c : lowestInColumn();
    case GridMove::Down:
        return selection + c < n ? selection + c : column;
    case GridMove::UpAllTheWay:
        return column;
    case GridMove::DownAllTheWay:
        return lowestInColumn();
    }
    return selection;
}

Vertical LayoutVertical(int count, int iconSize, const QSizeF& available, const std::vector<double>& nameWidths)
{
    const int n = std::max(count, 1);
    const QSizeF inner = LessMargins(available);
    const double iconSide = iconSize < 16 ? 24 : double(iconSize) + 8;
    const double cell = std::min((inner.height() + kListGap) / n - kListGap, iconSide);
    double width = cell + kListGap + kListMinimumNameWidth;
    for (double nameWidth : nameWidths)
        width = std::max(width, cell + kListGap + nameWidth);
    return Vertical{count, cell, width};
}

QSizeF DesiredSize(const Vertical& layout)
{
    return WithMargins(QSizeF(layout.width, std::max(layout.count, 1) * (layout.cell + kListGap) - kListGap));
}

QRectF ItemRect(const Vertical& layout, const QRectF& working, int index)
{
    return QRectF(working.x(), working.y() + (layout.cell + kListGap) * (layout.count - 1 - index), working.width(),
                  layout.cell);
}

QRectF IconRect(const QRectF& cell)
{
    return cell.adjusted(4, 4, -4, -4);
}

QRectF BadgeRect(const QRectF& icon)
{
    // Lower right of the icon, clear of its bottom edge by 4 % of its height.
    return QRectF(icon.x() + 0.46 * icon.width(), icon.y() + 0.04 * icon.height(), 0.5 * icon.width(),
                  0.5 * icon.height());
}

QRectF LaunchBadgeRect(const QRectF& icon, bool overFirstBadge)
{
    const QRectF badge = BadgeRect(icon);
    if (!overFirstBadge)
        return badge;
    const double dx = 0.08 * icon.width();
    const double dy = 0.08 * icon.height();
    return badge.adjusted(dx, dy, -dx, -dy);
}

} // namespace IconArrayGeometry
