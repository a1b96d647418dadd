// The insertion marker a list shows between rows while a drag hovers over it: a line across the
// row with a pair of small curls at each end. Style 0 draws in the alternate selected-control
// colour, 1 in the named colour csDrag, any other style nothing (the gap still opens).
#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QPainterPath>

#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

class DragDestinationViewListItem : public ViewListItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit DragDestinationViewListItem(const QRectF& frame = QRectF(),
                                                     QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }
    int32_t dragDestinationStyle() const { return mDragDestinationStyle; }
    void setDragDestinationStyle(int32_t style);

    Q_INVOKABLE void earlyAwakeFromNib();
    Q_INVOKABLE void awakeFromNib();

    // The mark's path in the row's coordinates.
    static QPainterPath MarkPath(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t mDragDestinationStyle = 0;
};

class DragDestinationViewListItemController : public QObject, public ViewListItemProtocol
{
    Q_OBJECT
    Q_PROPERTY(DragDestinationViewListItem* view READ row WRITE setRow)
public:
    Q_INVOKABLE DragDestinationViewListItemController() = default;
    ~DragDestinationViewListItemController() override;

    // A controller with its marker row loaded from "DragDestinationViewListItem"; none when the
    // layout cannot be loaded (the loader logs why).
    static std::shared_ptr<DragDestinationViewListItemController> Create(int32_t style = 0);

    ViewListItem* view() const override { return mRow; }
    DragDestinationViewListItem* row() const { return mRow; }
    void setRow(DragDestinationViewListItem* row) { mRow = row; }

private:
    QPointer<DragDestinationViewListItem> mRow;
};
