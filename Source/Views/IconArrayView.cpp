#include "Views/IconArrayView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "Platform/Clock.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"
#include "Views/IconArrayController.h"

namespace
{
// The drawing works y up, Qt paints y down.
QRectF Flip(const QRectF& rect, double height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}
} // namespace

IconArrayView::IconArrayView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    setMouseTracking(mRollover);
    setAcceptDrops(true);
}

IconArrayView::~IconArrayView()
{
    if (mMenuPress)
        Platform::Clock::Get().Cancel(mMenuPress);
}

void IconArrayView::setController(IconArrayController* controller, HUDDrawingController* drawing, QObject* owner)
{
    mController = controller;
    mDrawing = drawing;
    mOwner = owner;
    update();
}

void IconArrayView::setEnableMouseRollover(bool enable)
{
    mRollover = enable;
    setMouseTracking(enable);
}

void IconArrayView::Layout()
{
    IconArrayController* owner = controller();
    const int count = owner ? owner->Count() : 0;
    switch (mKind)
    {
    case kHorizontal:
        mHorizontal = IconArrayGeometry::LayoutHorizontal(count, mIconSize, mAvailable);
        break;
    case kGrid:
        mGrid = IconArrayGeometry::LayoutGrid(count, mIconSize, mAvailable);
        break;
    case kVertical:
    {
        std::vector<double> widths;
        if (count == 0)
            widths.push_back(HUDDrawing::GetProgramSwitcherNameWidth(owner ? owner->emptyMessage() : QString()));
        for (int i = 0; i < count; ++i)
            widths.push_back(HUDDrawing::GetProgramSwitcherNameWidth(owner->nameAtIndex(i)));
        mVertical = IconArrayGeometry::LayoutVertical(count, mIconSize, mAvailable, widths);
        break;
    }
    }
}

QSizeF IconArrayView::GetDesiredSizeForAvailableSize(const QSizeF& available)
{
    mAvailable = available;
    Layout();
    switch (mKind)
    {
    case kHorizontal:
        return IconArrayGeometry::DesiredSize(mHorizontal);
    case kGrid:
        return IconArrayGeometry::DesiredSize(mGrid);
    case kVertical:
        break;
    }
    return IconArrayGeometry::DesiredSize(mVertical);
}

void IconArrayView::Rebuilt()
{
    Layout();
    update();
}

QRectF IconArrayView::ItemCell(int index) const
{
    const QRectF working = IconArrayGeometry::WorkingBounds(bounds());
    switch (mKind)
    {
    case kHorizontal:
        return IconArrayGeometry::ItemRect(mHorizontal, working, index);
    case kGrid:
        return IconArrayGeometry::ItemRect(mGrid, working, index);
    case kVertical:
        break;
    }
    return IconArrayGeometry::ItemRect(mVertical, working, index);
}

int IconArrayView::ItemAtPoint(const QPointF& point) const
{
    const QRectF working = IconArrayGeometry::WorkingBounds(bounds());
    switch (mKind)
    {
    case kHorizontal:
        return IconArrayGeometry::HitTest(mHorizontal, working, point);
    case kGrid:
        return IconArrayGeometry::HitTest(mGrid, working, point);
    case kVertical:
        break;
    }
    return IconArrayGeometry::HitTest(mVertical, working, point);
}

void IconArrayView::Select(int index)
{
    if (IconArrayController* owner = controller(); owner && index != owner->selectionIndex())
    {
        owner->setSelectionIndex(index);
        update();
    }
}

void IconArrayView::AdvanceSelection()
{
    if (IconArrayController* owner = controller())
        Select(IconArrayGeometry::Advance(owner->selectionIndex(), owner->Count()));
}

void IconArrayView::RetreatSelection()
{
    if (IconArrayController* owner = controller())
        Select(IconArrayGeometry::Retreat(owner->selectionIndex(), owner->Count()));
}

void IconArrayView::Move(IconArrayGeometry::GridMove move)
{
    IconArrayController* owner = controller();
    if (!owner)
        return;
    using IconArrayGeometry::GridMove;
    const int selection = owner->selectionIndex();
    const int count = owner->Count();
    if (mKind == kGrid)
    {
        Layout();
        Select(IconArrayGeometry::MoveInGrid(mGrid, selection, move));
        return;
    }
    // A row moves left and right, a list up and down; the other way does nothing.
    const bool along = mKind == kHorizontal
                           ? (move == GridMove::Left || move == GridMove::Right || move == GridMove::LeftAllTheWay ||
                              move == GridMove::RightAllTheWay)
                           : (move == GridMove::Up || move == GridMove::Down || move == GridMove::UpAllTheWay ||
                              move == GridMove::DownAllTheWay);
    if (!along || count == 0)
        return;
    switch (move)
    {
    case GridMove::Left:
    case GridMove::Up:
        Select(IconArrayGeometry::Retreat(selection, count));
        break;
    case GridMove::Right:
    case GridMove::Down:
        Select(IconArrayGeometry::Advance(selection, count));
        break;
    case GridMove::LeftAllTheWay:
    case GridMove::UpAllTheWay:
        Select(0);
        break;
    case GridMove::RightAllTheWay:
    case GridMove::DownAllTheWay:
        Select(count - 1);
        break;
    }
}

QPointF IconArrayView::ViewPoint(const QPointF& qtPoint) const
{
    return QPointF(qtPoint.x(), bounds().height() - qtPoint.y());
}

void IconArrayView::paintEvent(QPaintEvent*)
{
    IconArrayController* owner = controller();
    const std::shared_ptr<HUDDrawing> drawing = mOwner && mDrawing ? mDrawing->drawing() : nullptr;
    if (!owner || !drawing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double height = bounds().height();
    const int count = owner->Count();
    const QRectF working = IconArrayGeometry::WorkingBounds(bounds());
    if (count == 0)
    {
        drawing->SaveContext(painter);
        drawing->DrawProgramSwitcherName(painter, *this, owner->emptyMessage(), working.left(), working.center().x(),
                                         working.right(), working.center().y());
        drawing->RestoreContext(painter);
        return;
    }
    const int selection = owner->selectionIndex();
    for (int i = 0; i < count; ++i)
    {
        const QRectF cell = ItemCell(i);
        // A list row holds its icon in the square at its left, the name beside it.
        const QRectF iconCell = mKind == kVertical ? QRectF(cell.x(), cell.y(), cell.height(), cell.height()) : cell;
        const QRectF icon = IconArrayGeometry::IconRect(iconCell);
        if (i == selection)
        {
            drawing->SaveContext(painter);
            painter.setPen(QPen(drawing->SelectedOutlineColor().Resolve(), 2));
            painter.setBrush(drawing->SelectedBackgroundColorDown(mPressed == i).Resolve());
            painter.drawRoundedRect(Flip(cell.adjusted(1, 1, -1, -1), height), 8, 8);
            drawing->RestoreContext(painter);
        }
        painter.setOpacity(owner->disabledAtIndex(i) ? 0.5 : 1.0);
        painter.drawImage(Flip(icon, height), owner->iconAtIndex(i));
        painter.setOpacity(1.0);
        const QRectF badge = Flip(IconArrayGeometry::BadgeRect(icon), height);
        const bool first = owner->stopAtIndex(i) || owner->killAtIndex(i) || owner->questionAtIndex(i);
        auto drawBadge = [&](const QRectF& where, const QColor& colour, const QString& glyph)
        {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(where);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(std::max(8, int(where.height() * 0.7)));
            painter.setFont(font);
            painter.drawText(where, Qt::AlignCenter, glyph);
        };
        if (owner->questionAtIndex(i))
            drawBadge(badge, QColor(230, 150, 0), QStringLiteral("?"));
        else if (owner->killAtIndex(i))
            drawBadge(badge, QColor(200, 0, 0), QStringLiteral("×"));
        else if (owner->stopAtIndex(i))
            drawBadge(badge, QColor(200, 60, 60), QStringLiteral("■"));
        if (owner->startAtIndex(i))
            drawBadge(Flip(IconArrayGeometry::LaunchBadgeRect(icon, first), height), QColor(0, 150, 0),
                      QStringLiteral("▶"));
        if (mKind == kVertical)
        {
            drawing->SaveContext(painter);
            const double left = iconCell.right() + IconArrayGeometry::kListGap;
            drawing->DrawProgramSwitcherName(painter, *this, owner->nameAtIndex(i), left, left, cell.right(),
                                             cell.center().y() - 9, i == selection, false, owner->disabledAtIndex(i));
            drawing->RestoreContext(painter);
        }
    }
    // Rows and grids show the selected item's name in the band below.
    if (mKind != kVertical && selection >= 0 && selection < count)
    {
        const QRectF cell = ItemCell(selection);
        drawing->SaveContext(painter);
        drawing->DrawProgramSwitcherName(painter, *this, owner->nameAtIndex(selection), 0, cell.center().x(),
                                         bounds().width(), mKind == kGrid ? cell.y() - 24 : 4);
        drawing->RestoreContext(painter);
    }
}

void IconArrayView::mousePressEvent(QMouseEvent* event)
{
    mPressed = ItemAtPoint(ViewPoint(event->position()));
    mMenuShown = false;
    if (mPressed >= 0)
    {
        Select(mPressed);
        const QPoint global = event->globalPosition().toPoint();
        QPointer<IconArrayView> self(this);
        mMenuPress = Platform::Clock::Get().After(kMenuPressSeconds, [self, global] {
            if (!self)
                return;
            self->mMenuPress = 0;
            self->mMenuShown = true;
            self->mPressed = -1;
            if (IconArrayController* owner = self->controller())
                owner->IconArrayOpenMenu(global);
        });
    }
    update();
}

void IconArrayView::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = mPressed;
    mPressed = -1;
    if (mMenuPress)
        Platform::Clock::Get().Cancel(mMenuPress);
    mMenuPress = 0;
    if (mMenuShown)
        return;
    update();
    IconArrayController* owner = controller();
    if (owner && pressed >= 0 && ItemAtPoint(ViewPoint(event->position())) == pressed)
        owner->IconArrayChoseSelection();
}

void IconArrayView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mRollover && mPressed < 0)
        return;
    if (const int index = ItemAtPoint(ViewPoint(event->position())); index >= 0)
        Select(index);
}

void IconArrayView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta < 0)
        AdvanceSelection();
    else if (delta > 0)
        RetreatSelection();
}

void IconArrayView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && controller())
        event->acceptProposedAction();
}

void IconArrayView::dragMoveEvent(QDragMoveEvent* event)
{
    const int index = ItemAtPoint(ViewPoint(event->position()));
    if (index < 0)
    {
        event->ignore();
        return;
    }
    Select(index);
    event->acceptProposedAction();
}

void IconArrayView::dropEvent(QDropEvent* event)
{
    IconArrayController* owner = controller();
    const int index = ItemAtPoint(ViewPoint(event->position()));
    if (!owner || index < 0 || !owner->IconArrayDroppedFiles(index, event->mimeData()->urls()))
    {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}
