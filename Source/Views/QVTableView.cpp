#include "Views/QVTableView.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVScrollView.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
// Rows this far outside the shown part are realised too, so that a one-row scroll shows a
// filled row at once.
constexpr int kRealisationMarginRows = 1;
} // namespace

QVTableRowView::QVTableRowView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    setAutoFillBackground(false);
}

void QVTableRowView::setSelected(bool selected)
{
    if (mSelected == selected)
        return;
    mSelected = selected;
    update();
}

bool QVTableRowView::isEmphasized() const
{
    const QWidget* top = window();
    return top && top->isActiveWindow();
}

void QVTableRowView::setCell(QVView* cell)
{
    if (mCell == cell)
        return;
    mCell = cell;
    if (cell)
    {
        if (cell->parentWidget() != this)
            addSubview(cell);
        cell->show();
    }
}

void QVTableRowView::paintEvent(QPaintEvent*)
{
    if (!mSelected)
        return;
    QPainter painter(this);
    const QPalette::ColorGroup group = isEmphasized() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(rect(), palette().color(group, QPalette::Highlight));
}

QVTableRowView* QVTableViewDataSource::tableViewRowViewForRow(QVTableView*, int)
{
    return new QVTableRowView;
}

QVTableView::QVTableView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    mColumnWidth = frame.width();
}

QVTableView::~QVTableView() = default;

void QVTableView::setRowHeight(double height)
{
    if (!(height > 0) || height == mRowHeight)
        return;
    mRowHeight = height;
    UpdateSize();
    UpdateRealisation(true);
}

void QVTableView::setColumnWidth(double width)
{
    if (!(width >= 0) || width == mColumnWidth)
        return;
    mColumnWidth = width;
    for (const auto& [row, view] : mRealised)
        if (view && view->cell())
            view->cell()->setFrame(QRectF(0, 0, mColumnWidth, mRowHeight));
}

void QVTableView::setColumnInset(double inset)
{
    mColumnInset = inset;
    UpdateSize();
}

void QVTableView::reloadData()
{
    mRowCount = mDataSource ? std::max(0, mDataSource->numberOfRowsInTableView(this)) : 0;
    const std::vector<int> before = selectedRowIndexes();
    mSelected.resize(size_t(mRowCount), false);
    if (mAnchorRow >= mRowCount)
        mAnchorRow = -1;
    UpdateSize();
    UpdateRealisation(true);
    if (before != selectedRowIndexes())
        NoteSelectionChanged(before);
}

std::vector<int> QVTableView::selectedRowIndexes() const
{
    std::vector<int> rows;
    for (size_t i = 0; i < mSelected.size(); ++i)
        if (mSelected[i])
            rows.push_back(int(i));
    return rows;
}

bool QVTableView::isRowSelected(int row) const
{
    return row >= 0 && size_t(row) < mSelected.size() && mSelected[size_t(row)];
}

void QVTableView::selectRowIndexes(const std::vector<int>& rows, bool extendSelection)
{
    const std::vector<int> before = selectedRowIndexes();
    if (!extendSelection)
        std::fill(mSelected.begin(), mSelected.end(), false);
    for (int row : rows)
        if (row >= 0 && row < mRowCount)
        {
            // A list of one selected row takes only the last one asked for.
            if (!mAllowsMultiple)
                std::fill(mSelected.begin(), mSelected.end(), false);
            mSelected[size_t(row)] = true;
            mAnchorRow = row;
        }
    if (before != selectedRowIndexes())
        NoteSelectionChanged(before);
}

void QVTableView::deselectAll()
{
    selectRowIndexes({}, false);
}

void QVTableView::NoteSelectionChanged(const std::vector<int>&)
{
    for (const auto& [row, view] : mRealised)
        if (view)
            view->setSelected(isRowSelected(row));
    if (mDataSource)
        mDataSource->tableViewSelectionDidChange(this);
}

QSizeF QVTableView::ViewportSize() const
{
    QVScrollView* scroll = enclosingScrollView();
    const QWidget* viewport = parentWidget();
    if (!scroll || !viewport)
        return frame().size();
    // Qt lays the scroll area out only once it shows; until then the part that shows is the
    // scroll view less the scroller it will have.
    if (viewport->isVisible())
        return QSizeF(viewport->size());
    QSizeF size = scroll->frame().size();
    if (scroll->hasVerticalScroller() && !scroll->autohidesScrollers())
        size.rwidth() -= QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    return size;
}

QRectF QVTableView::ShownRect() const
{
    // What the scroller shows of the list, whether or not the window clips it just now (a
    // collapsed pick-by-name window hides its list and shows it again as it was).
    if (!enclosingScrollView() || !parentWidget())
        return visibleRect();
    return QRectF(QPointF(-pos().x(), -pos().y()), ViewportSize());
}

void QVTableView::tile()
{
    UpdateRealisation(false);
}

void QVTableView::scrollRowToVisible(int row)
{
    QVScrollView* scroll = enclosingScrollView();
    if (!scroll || row < 0 || row >= mRowCount)
        return;
    const QRectF shown = ShownRect();
    const double top = row * mRowHeight;
    const double bottom = top + mRowHeight;
    if (top < shown.top())
        scroll->scrollToPoint(QPointF(shown.left(), top));
    else if (bottom > shown.bottom())
        scroll->scrollToPoint(QPointF(shown.left(), bottom - shown.height()));
    UpdateRealisation(false);
}

int QVTableView::rowAtPoint(const QPointF& point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= frame().width())
        return -1;
    const int row = int(std::floor(point.y() / mRowHeight));
    return row < mRowCount ? row : -1;
}

QVTableRowView* QVTableView::rowViewAtRow(int row) const
{
    const auto it = mRealised.find(row);
    return it == mRealised.end() ? nullptr : it->second.data();
}

std::vector<int> QVTableView::realisedRows() const
{
    std::vector<int> rows;
    for (const auto& [row, view] : mRealised)
        if (view)
            rows.push_back(row);
    return rows;
}

void QVTableView::mouseDown(const QVMouseEvent& event)
{
    const int row = rowAtPoint(convertPointFromWindow(event.locationInWindow()));
    mClickedRow = row;
    if (event.clickCount() >= 2)
    {
        if (mDoubleAction)
            mDoubleAction();
        return;
    }
    if (row < 0)
        return;
    const uint64_t flags = event.modifierFlags();
    if (mAllowsMultiple && (flags & kCocoaCommand))
    {
        const std::vector<int> before = selectedRowIndexes();
        mSelected[size_t(row)] = !mSelected[size_t(row)];
        mAnchorRow = row;
        NoteSelectionChanged(before);
    }
    else if (mAllowsMultiple && (flags & kCocoaShift) && mAnchorRow >= 0)
    {
        std::vector<int> range;
        for (int i = std::min(row, mAnchorRow); i <= std::max(row, mAnchorRow); ++i)
            range.push_back(i);
        const int anchor = mAnchorRow;
        selectRowIndexes(range, false);
        mAnchorRow = anchor;
    }
    else
        selectRowIndexes({row}, false);
}

void QVTableView::UpdateSize()
{
    const double height = mRowCount * mRowHeight;
    // Inside a scroll view the list is as wide as what shows of it, scroller or not.
    const double width = ViewportSize().width();
    if (frame().height() != height || frame().width() != width)
        setFrame(QRectF(frame().x(), frame().y(), width, height));
    if (mColumnInset >= 0)
        setColumnWidth(std::max(0.0, width - mColumnInset));
}

void QVTableView::UpdateRealisation(bool refill)
{
    if (mUpdating)
        return;
    mUpdating = true;
    const QRectF shown = ShownRect();
    int first = 0;
    int last = -1;
    if (mRowCount > 0 && shown.height() > 0)
    {
        first = std::max(0, int(std::floor(shown.top() / mRowHeight)) - kRealisationMarginRows);
        last = std::min(mRowCount - 1, int(std::ceil(shown.bottom() / mRowHeight)) + kRealisationMarginRows);
    }
    for (auto it = mRealised.begin(); it != mRealised.end();)
    {
        if (!it->second || it->first < first || it->first > last || refill)
        {
            if (it->second)
            {
                it->second->hide();
                mSpare.push_back(it->second);
            }
            it = mRealised.erase(it);
        }
        else
            ++it;
    }
    std::erase_if(mSpare, [](const QPointer<QVTableRowView>& view) { return !view; });
    for (int row = first; row <= last && mDataSource; ++row)
    {
        if (mRealised.count(row))
            continue;
        QVTableRowView* view = nullptr;
        if (!mSpare.empty())
        {
            view = mSpare.back();
            mSpare.pop_back();
        }
        else
        {
            view = mDataSource->tableViewRowViewForRow(this, row);
            if (!view)
                continue;
            addSubview(view);
        }
        view->setFrame(QRectF(0, row * mRowHeight, frame().width(), mRowHeight));
        view->setAutoresizingMask(WidthSizable);
        QVView* cell = mDataSource->tableViewViewForRow(this, row, view->cell());
        view->setCell(cell);
        if (cell)
            cell->setFrame(QRectF(0, 0, mColumnWidth, mRowHeight));
        view->setSelected(isRowSelected(row));
        view->show();
        mRealised[row] = view;
    }
    mUpdating = false;
}

void QVTableView::moveEvent(QMoveEvent* event)
{
    QVView::moveEvent(event);
    UpdateRealisation(false);
}

void QVTableView::resizeEvent(QResizeEvent* event)
{
    QVView::resizeEvent(event);
    UpdateRealisation(false);
}

void QVTableView::showEvent(QShowEvent* event)
{
    QVView::showEvent(event);
    UpdateRealisation(false);
}
