#include "MacrosWindow/MacrosWindowListRowController.h"

#include "MacrosWindow/MacrosWindowController.h"
#include "Views/ViewList.h"

MacrosWindowListRowController::~MacrosWindowListRowController()
{
    // The menu may outlive its row's controller (it goes with the row view).
    if (i_menu)
        i_menu->setDelegate(nullptr);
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
    // The row's title: the row's own type-ahead text asks this controller first.
    return i_macroViewListItem ? std::optional<QString>(i_macroViewListItem->title()) : std::nullopt;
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

QVMenu* MacrosWindowListRowController::viewListItemContextualMenu()
{
    if (!i_menu && i_macroViewListItem)
    {
        i_menu = new QVMenu(QString(), i_macroViewListItem);
        i_menu->setDelegate(this);
    }
    return i_menu;
}

void MacrosWindowListRowController::menuNeedsUpdate(QVMenu* menu)
{
    ViewList* list = i_macroViewListItem ? i_macroViewListItem->viewList() : nullptr;
    updateContextualMenu(menu, list ? list->controllersForContextualMenuClickOnView(i_macroViewListItem)
                                    : ViewListControllers());
}
