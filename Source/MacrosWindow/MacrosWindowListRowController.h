// What the group rows and the macro rows of the Macros window share: the row view they own, the
// window they belong to (held weakly), and the list's questions that the row view answers alike
// in both lists.
#pragma once

#include <optional>

#include <QPointer>

#include "HIFramework/QVMenu.h"
#include "MacrosWindow/MacroViewListItemWidthProtocol.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "Views/ViewListProtocol.h"

class MacrosWindowController;

class MacrosWindowListRowController : public ViewListItemProtocol,
                                      public MacroViewListItemWidthProtocol,
                                      public QVMenuDelegate
{
public:
    ~MacrosWindowListRowController() override;

    MacroViewListItem* macroViewListItem() const { return i_macroViewListItem; }
    MacrosWindowController* viewListController() const;
    void setViewListController(MacrosWindowController* window);

    ViewListItem* view() const override { return i_macroViewListItem; }
    // The row itself where the point lies inside it; nothing elsewhere.
    std::optional<QVView*> viewListItemHitTest(const QPointF& point, QVView* hitView) override;
    std::optional<bool> viewListItemIsAccessibilitySelected() override;
    std::optional<QString> viewListItemTypeAheadString() override;
    double desiredWidth() override;
    void largeTextChanged();

    // The row's contextual menu, made on first use; as it opens it is filled for the rows a
    // click on this row stands for.
    QVMenu* viewListItemContextualMenu() override;
    void menuNeedsUpdate(QVMenu* menu) override;

protected:
    // The shared menu controller of the row's kind fills the menu.
    virtual void updateContextualMenu(QVMenu* menu, const ViewListControllers& controllers) = 0;

    QPointer<MacroViewListItem> i_macroViewListItem;
    QPointer<QVMenu> i_menu;
    QPointer<MacrosWindowController> i_viewListController;
};
