// The row controller behind a row view of either list of a Macros window, or none when the row
// is of the other list (or has no controller).
#pragma once

#include <memory>

#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "Views/ViewListItem.h"

inline std::shared_ptr<MacroGroupViewListItemController> MacrosWindowGroupRow(const ViewListItem* row)
{
    return row ? std::dynamic_pointer_cast<MacroGroupViewListItemController>(row->controller()) : nullptr;
}

inline std::shared_ptr<MacroViewListItemController> MacrosWindowMacroRow(const ViewListItem* row)
{
    return row ? std::dynamic_pointer_cast<MacroViewListItemController>(row->controller()) : nullptr;
}
