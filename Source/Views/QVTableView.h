// A one-column list of equal-height rows over a data source: a flipped view, the document view
// of a scroll view, that realises row views only for the rows in or next to the shown part and
// hands their cells back to the data source to be filled again while it scrolls or reloads
// (showing one widget per row of thousands is what makes long lists slow). It owns a selection
// of row indexes, single or multiple; a click selects, Command-click and Shift-click extend
// where several rows may be selected, a double-click runs the double action. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>

#include "HIFramework/QVView.h"

class QVTableView;

// One row's background: the selection highlight, drawn in the emphasised (focused) colour when
// the row view says it is emphasised.
class QVTableRowView : public QVView
{
    Q_OBJECT
public:
    explicit QVTableRowView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }
    bool isSelected() const { return mSelected; }
    void setSelected(bool selected);
    virtual bool isEmphasized() const;
    // The cell that fills the row.
    QVView* cell() const { return mCell; }
    void setCell(QVView* cell);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QVView> mCell;
    bool mSelected = false;
};

class QVTableViewDataSource
{
public:
    virtual ~QVTableViewDataSource() = default;
    virtual int numberOfRowsInTableView(QVTableView* table) = 0;
    // The cell for `row`, filled: `reuse` is a cell this data source made before (for another
    // row or for this one), else null.
    virtual QVView* tableViewViewForRow(QVTableView* table, int row, QVView* reuse) = 0;
    // A new, empty row view for a realised row.
    virtual QVTableRowView* tableViewRowViewForRow(QVTableView* table, int row);
    // The selected rows changed, by the user or by program.
    virtual void tableViewSelectionDidChange(QVTableView* table) = 0;
};

class QVTableView : public QVView
{
    Q_OBJECT
public:
    explicit QVTableView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVTableView() override;

    bool isFlipped() const override { return true; }

    void setDataSource(QVTableViewDataSource* source) { mDataSource = source; }
    double rowHeight() const { return mRowHeight; }
    void setRowHeight(double height);
    // The width of the one column; the cells take it.
    double columnWidth() const { return mColumnWidth; }
    void setColumnWidth(double width);
    // With an inset, the column is always that much narrower than the list.
    void setColumnInset(double inset);
    bool allowsMultipleSelection() const { return mAllowsMultiple; }
    void setAllowsMultipleSelection(bool allows) { mAllowsMultiple = allows; }

    int numberOfRows() const { return mRowCount; }
    // Asks the data source for the count again and refills every realised row. The selection
    // keeps the rows that still exist.
    void reloadData();

    // Ascending.
    std::vector<int> selectedRowIndexes() const;
    bool isRowSelected(int row) const;
    // Rows outside the list are left out. Tells the data source when the selection changed.
    void selectRowIndexes(const std::vector<int>& rows, bool extendSelection);
    void deselectAll();
    void scrollRowToVisible(int row);
    // Row of a point in the list's own coordinates; -1 outside the rows.
    int rowAtPoint(const QPointF& point) const;
    // The row of the last click, -1 when it was outside the rows.
    int clickedRow() const { return mClickedRow; }
    void setDoubleAction(std::function<void()> action) { mDoubleAction = std::move(action); }

    // Realises the rows that show now (after the window around the list changed).
    void tile();
    // The realised row view of `row`, null when that row is not realised.
    QVTableRowView* rowViewAtRow(int row) const;
    // The realised rows, ascending.
    std::vector<int> realisedRows() const;

    void mouseDown(const QVMouseEvent& event) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSizeF ViewportSize() const;
    QRectF ShownRect() const;
    void UpdateSize();
    void UpdateRealisation(bool refill);
    void NoteSelectionChanged(const std::vector<int>& before);

    QVTableViewDataSource* mDataSource = nullptr;
    double mRowHeight = 20;
    double mColumnWidth = 0;
    double mColumnInset = -1;
    bool mAllowsMultiple = false;
    int mRowCount = 0;
    int mClickedRow = -1;
    int mAnchorRow = -1;
    std::vector<bool> mSelected;
    std::map<int, QPointer<QVTableRowView>> mRealised;
    std::vector<QPointer<QVTableRowView>> mSpare;
    std::function<void()> mDoubleAction;
    bool mUpdating = false;
};
