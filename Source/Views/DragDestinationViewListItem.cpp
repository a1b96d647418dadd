#include "Views/DragDestinationViewListItem.h"

#include <cmath>

#include <QPainter>
#include <QPalette>

#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kCurlRadius = 5;
constexpr double kInset = 2;
constexpr double kLineWidth = 2;

// An arc in flipped coordinates (y grows downward), angles in degrees measured the way the
// drawing code designed them: the point at angle a is centre + r·(cos a, sin a).
void AppendArc(QPainterPath& path, QPointF centre, double from, double to)
{
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i)
    {
        const double angle = (from + (to - from) * i / kSteps) * M_PI / 180;
        const QPointF point = centre + kCurlRadius * QPointF(std::cos(angle), std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
}
} // namespace

DragDestinationViewListItem::DragDestinationViewListItem(const QRectF& frame, QWidget* parent)
    : ViewListItem(frame, parent)
{
}

void DragDestinationViewListItem::setDragDestinationStyle(int32_t style)
{
    if (mDragDestinationStyle == style)
        return;
    mDragDestinationStyle = style;
    update();
}

void DragDestinationViewListItem::earlyAwakeFromNib()
{
    qvr::parentEarlyAwakeFromNib(this);
    QVAssertText(!qobject_cast<FlippedView*>(this), "DragDestinationViewListItem: a flipped container view");
    qvr::flippedAwakeFromNib(this);
}

void DragDestinationViewListItem::awakeFromNib()
{
    earlyAwakeFromNib();
}

QPainterPath DragDestinationViewListItem::MarkPath(const QRectF& bounds)
{
    const QRectF inset = bounds.adjusted(kInset, kInset, -kInset, -kInset);
    const double left = inset.x() + kCurlRadius;
    const double right = inset.x() + inset.width() - kCurlRadius;
    const double middle = std::round(inset.center().y());
    QPainterPath path;
    AppendArc(path, QPointF(left, middle - kCurlRadius), 90, 180);
    AppendArc(path, QPointF(left, middle + kCurlRadius), -90, -180);
    path.moveTo(left, middle);
    path.lineTo(right, middle);
    AppendArc(path, QPointF(right, middle - kCurlRadius), 90, 0);
    AppendArc(path, QPointF(right, middle + kCurlRadius), -90, 0);
    return path;
}

void DragDestinationViewListItem::paintEvent(QPaintEvent*)
{
    QColor colour;
    if (mDragDestinationStyle == 0)
        colour = palette().color(QPalette::Active, QPalette::Highlight);
    else if (mDragDestinationStyle == 1)
        colour = NamedColors::csDrag().Resolve();
    else
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(MarkPath(bounds()));
}

DragDestinationViewListItemController::~DragDestinationViewListItemController()
{
    // A marker out of any list belongs to its controller.
    if (mRow && !mRow->parentWidget())
        delete mRow.data();
}

std::shared_ptr<DragDestinationViewListItemController>
DragDestinationViewListItemController::Create(int32_t style)
{
    auto controller = std::make_shared<DragDestinationViewListItemController>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("DragDestinationViewListItem"), controller.get()) ||
        !controller->mRow)
        return nullptr;
    controller->mRow->setController(controller);
    controller->mRow->setDragDestinationStyle(style);
    return controller;
}
