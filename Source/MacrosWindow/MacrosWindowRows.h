// The row controller behind a row view of either list of a Macros window, or none when the row
// is of the other list (or has no controller).
#pragma once

#include <memory>
#include <vector>

#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"

inline std::shared_ptr<MacroGroupViewListItemController> MacrosWindowGroupRow(const ViewListItem* row)
{
    return row ? std::dynamic_pointer_cast<MacroGroupViewListItemController>(row->controller()) : nullptr;
}

inline std::shared_ptr<MacroViewListItemController> MacrosWindowMacroRow(const ViewListItem* row)
{
    return row ? std::dynamic_pointer_cast<MacroViewListItemController>(row->controller()) : nullptr;
}

// The controllers of the selected rows of `list` that are `Controller`s, hidden rows included,
// in list order.
template <typename Controller>
std::vector<std::shared_ptr<Controller>> MacrosWindowSelectedRows(const ViewList* list)
{
    std::vector<std::shared_ptr<Controller>> selected;
    if (list)
        for (ViewListItem* row : list->allSubviews())
            if (row->selected())
                if (auto controller = std::dynamic_pointer_cast<Controller>(row->controller()))
                    selected.push_back(std::move(controller));
    return selected;
}
