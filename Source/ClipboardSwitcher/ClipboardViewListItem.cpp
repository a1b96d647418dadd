#include "ClipboardSwitcher/ClipboardViewListItem.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "HIFramework/QVMenu.h"

#include "HIFramework/QVWindow.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/ViewList.h"

namespace
{
// Fetched once: the divider and the selection of a list without the focus.
const QVColor& DividerColor()
{
    static const QVColor color = NamedColors::csDivider();
    return color;
}

const QVColor& NonKeySelectionColor()
{
    static const QVColor color = NamedColors::csBackgroundSelected();
    return color;
}
} // namespace

ClipboardViewListItem::ClipboardViewListItem(const QRectF& frame, QWidget* parent) : ViewListItem(frame, parent) {}

void ClipboardViewListItem::viewListDidChangeFirstResponder()
{
    ViewListItem::viewListDidChangeFirstResponder();
    if (selected())
        update();
}

void ClipboardViewListItem::viewListWindowDidChangeKey()
{
    ViewListItem::viewListWindowDidChangeKey();
    if (selected())
        update();
}

std::optional<QVColor> ClipboardViewListItem::fillColor() const
{
    if (!selected())
        return std::nullopt;
    const ViewList* list = viewList();
    const QVWindow* window = qvWindow();
    if (list && list->viewIsFirstResponder() && window && window->isKeyWindow())
        return NamedColors::csBackgroundSelectedKey();
    return NonKeySelectionColor();
}

void ClipboardViewListItem::drawRect(QPainter& painter)
{
    const std::optional<QVColor> fill = fillColor();
    // Compared as drawn now; dynamic colours resolve to what the appearance gives.
    const std::optional<QColor> resolved = fill ? std::optional(fill->Resolve()) : std::nullopt;
    if ((!i_lastFillColorSet || resolved != i_lastFillColor) && i_clipboardDisplayView)
    {
        i_lastFillColorSet = true;
        i_lastFillColor = resolved;
        ++mHandovers;
        i_clipboardDisplayView->setSelectedBackgroundColor(fill);
    }
    const QRectF area = bounds();
    if (resolved)
        painter.fillRect(QRectF(area.left(), area.top(), area.width(), area.height() - 1), *resolved);
    painter.fillRect(QRectF(area.left() + kDividerInset, area.bottom() - 1, area.width() - 2 * kDividerInset, 1),
                     DividerColor().Resolve());
}

void ClipboardViewListItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRect(painter);
}

void ClipboardViewListItem::showEvent(QShowEvent* event)
{
    ViewListItem::showEvent(event);
    if (realisationChanged)
        realisationChanged(true);
}

void ClipboardViewListItem::hideEvent(QHideEvent* event)
{
    ViewListItem::hideEvent(event);
    // Only the row's own hiding ends its realisation; a closing window hides it along the way.
    if (isHidden() && realisationChanged)
        realisationChanged(false);
}

void ClipboardViewListItem::contextMenuEvent(QContextMenuEvent* event)
{
    QVMenu* menu = contextualMenuProvider ? contextualMenuProvider() : nullptr;
    if (!menu)
        return ViewListItem::contextMenuEvent(event);
    menu->popup(event->globalPos());
    event->accept();
}
