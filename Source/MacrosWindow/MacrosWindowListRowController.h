// What the group rows and the macro rows of the Macros window share: the row view they own, the
// window they belong to (held weakly), and the list's questions that the row view answers alike
// in both lists.
#pragma once

#include <optional>

#include <QPointer>

#include "MacrosWindow/MacroViewListItemWidthProtocol.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewListProtocol.h"

class MacrosWindowController;

class MacrosWindowListRowController : public ViewListItemProtocol, public MacroViewListItemWidthProtocol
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

protected:
    QPointer<MacroViewListItem> i_macroViewListItem;
    QPointer<MacrosWindowController> i_viewListController;
};
