#include "MacrosWindow/MacrosWindowListRowController.h"

#include "MacrosWindow/MacrosWindowController.h"
#include "Views/ViewList.h"

MacrosWindowListRowController::~MacrosWindowListRowController()
{
    // A row out of every list has no other owner.
    if (i_macroViewListItem && !i_macroViewListItem->viewList() && !i_macroViewListItem->parentWidget())
        delete i_macroViewListItem.data();
}

MacrosWindowController* MacrosWindowListRowController::viewListController() const
{
    return i_viewListController;
}

void MacrosWindowListRowController::setViewListController(MacrosWindowController* window)
{
    i_viewListController = window;
}

std::optional<QVView*> MacrosWindowListRowController::viewListItemHitTest(const QPointF& point, QVView*)
{
    if (i_macroViewListItem && i_macroViewListItem->frame().contains(point))
        return i_macroViewListItem.data();
    return static_cast<QVView*>(nullptr);
}

std::optional<bool> MacrosWindowListRowController::viewListItemIsAccessibilitySelected()
{
    return i_macroViewListItem && i_macroViewListItem->selected();
}

std::optional<QString> MacrosWindowListRowController::viewListItemTypeAheadString()
{
    return i_macroViewListItem ? std::optional<QString>(i_macroViewListItem->typeAheadText()) : std::nullopt;
}

double MacrosWindowListRowController::desiredWidth()
{
    return i_macroViewListItem ? i_macroViewListItem->desiredWidth() : 0;
}

void MacrosWindowListRowController::largeTextChanged()
{
    if (i_macroViewListItem)
        i_macroViewListItem->largeTextChanged();
}
