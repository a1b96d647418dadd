#include "MacrosWindow/ActionList/ActionViewListItem.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "Descriptions/ActionColor.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

ActionViewListItemDisableView::ActionViewListItemDisableView(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent)
{
    // Qt delivers presses to the widget under the pointer: the overlay must not be one.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ActionViewListItemDisableView* ActionViewListItemDisableView::newActionViewListItemDisableViewInView(QVView* view)
{
    auto* overlay = new ActionViewListItemDisableView(view->bounds());
    overlay->setAutoresizingMask(QVView::WidthSizable | QVView::HeightSizable);
    view->addSubview(overlay);
    return overlay;
}

QRectF ActionViewListItemDisableView::MaskRect(const QRectF& bounds)
{
    return ActionViewListItem::CardRect(bounds).adjusted(1, 1, -1, -1);
}

void ActionViewListItemDisableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(MaskRect(rect()), ActionViewListItem::kCornerRadius, ActionViewListItem::kCornerRadius);
    painter.fillPath(path, NamedColors::disabledActionMask().Resolve());
}

ActionViewListItem::ActionViewListItem(const QRectF& frame, QWidget* parent) : ViewListItem(frame, parent)
{
    // Whether the row holds the keyboard: Qt reports every focus move application-wide.
    mFocusObservation = QObject::connect(qApp, &QApplication::focusChanged, this,
                                         [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

ActionViewListItem::~ActionViewListItem()
{
    QObject::disconnect(mFocusObservation);
}

QRectF ActionViewListItem::CardRect(const QRectF& bounds)
{
    QRectF card = bounds.adjusted(2, 2, -2, -2);
    card.setHeight(std::max(0.0, card.height() - 3));
    return card;
}

void ActionViewListItem::earlyAwakeFromNib()
{
    qvr::parentEarlyAwakeFromNib(this);
    qvr::flippedAwakeFromNib(this);
}

void ActionViewListItem::awakeFromNib()
{
    earlyAwakeFromNib();
}

void ActionViewListItem::setDisabled(bool disabled)
{
    if (disabled == i_disabled)
        return;
    i_disabled = disabled;
    if (!i_disabledView)
        i_disabledView = ActionViewListItemDisableView::newActionViewListItemDisableViewInView(this);
    i_disabledView->setHidden(!disabled);
    if (disabled)
        i_disabledView->raise();
    update();
}

void ActionViewListItem::setForImageOnly(bool forImageOnly)
{
    if (forImageOnly == i_forImageOnly)
        return;
    i_forImageOnly = forImageOnly;
    update();
}

bool ActionViewListItem::setMatched(bool matched, bool matchedJustContainer)
{
    const bool changed = matched != i_matched || matchedJustContainer != i_matchedJustContainer;
    i_matched = matched;
    i_matchedJustContainer = matchedJustContainer;
    update();
    return changed;
}

void ActionViewListItem::setActionColor(HActionColorType color)
{
    if (color == i_actionColor)
        return;
    i_actionColor = color;
    update();
}

void ActionViewListItem::controllerAddedSubview()
{
    if (!i_disabledView)
        return;
    i_disabledView->removeFromSuperview();
    addSubview(i_disabledView);
    i_disabledView->raise();
    i_disabledView->setHidden(!i_disabled);
}

void ActionViewListItem::ensureContent() const
{
    if (!mContentPending)
        return;
    // Cleared first: the controller fills the row in through its own calls.
    const_cast<ActionViewListItem*>(this)->mContentPending = false;
    if (const auto owner = controller())
        owner->viewListItemNeedsContent();
}

bool ActionViewListItem::highlighted() const
{
    return selected() || i_forImageOnly;
}

bool ActionViewListItem::focused() const
{
    const ViewList* list = viewList();
    const QVWindow* window = qvWindow();
    return list && list->viewIsFirstResponder() && window && qvr::qvr_isKeyWindow(window);
}

QColor ActionViewListItem::outlineColor() const
{
    return ActionColor::Stroke(highlighted() && (i_forImageOnly || focused()));
}

void ActionViewListItem::viewListDidChangeFirstResponder()
{
    ViewListItem::viewListDidChangeFirstResponder();
    if (selected())
        update();
}

void ActionViewListItem::viewListWindowDidChangeKey()
{
    ViewListItem::viewListWindowDidChangeKey();
    if (selected())
        update();
}

void ActionViewListItem::FocusChanged(QWidget* now)
{
    if (RyViewAnimation::animationInProgress() || !now || (now != this && !isAncestorOf(now)))
        return;
    // The nearest card or list above the focus: a control of a nested list belongs to its own row.
    for (QWidget* at = now; at; at = at->parentWidget())
    {
        if (qobject_cast<ActionViewListItem*>(at) || qobject_cast<ViewList*>(at))
        {
            if (at == this)
                if (ViewList* list = viewList(); list && !(selected() && list->countOfSelectedViews() == 1))
                    list->setSingleSelectedView(this);
            return;
        }
    }
    QVAssertFailed("[view isKindOfClass:[ActionViewListItem class]] || [view isKindOfClass:[ViewList class]]");
}

void ActionViewListItem::paintEvent(QPaintEvent*)
{
    const QRectF card = CardRect(rect());
    const bool inPDF = qvr::doingPDFImageWithSubviews();
    const ActionColor::Disabled disabled = i_disabled                      ? ActionColor::kDisabledAction
                                           : (i_forImageOnly || inPDF) ? ActionColor::kNormalInImage
                                                                           : ActionColor::kNormal;
    const QBrush& fill = !i_forImageOnly && !inPDF && i_matched
                             ? ActionColor::ForSearchFill(i_matchedJustContainer ? ActionColor::kPlain : ActionColor::kStriped,
                                                          i_disabled ? ActionColor::kDisabledAction : ActionColor::kNormal)
                             : ActionColor::ForFill(i_actionColor, disabled);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(body, fill);
    // The outline, centred on the card's edge half a point out, as the ring between two rounded
    // rectangles: filling it draws the same pixels as stroking the edge, without the stroker's
    // path building, which cost more than the rest of a row's drawing put together.
    const double half = outlineWidth() / 2;
    const QRectF edge = card.adjusted(-0.5, -0.5, 0.5, 0.5);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(edge.adjusted(-half, -half, half, half), kCornerRadius + half, kCornerRadius + half);
    const double inner = std::max(0.0, kCornerRadius - half);
    ring.addRoundedRect(edge.adjusted(half, half, -half, -half), inner, inner);
    painter.fillPath(ring, outlineColor());
}
