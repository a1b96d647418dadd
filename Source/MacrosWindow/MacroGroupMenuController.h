// Stand-in: the contextual menu of the group rows offers no commands until the window's group
// commands exist. It keeps which rows it was last opened for (a chosen item's command runs after
// the menu closed). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "Views/ViewList.h"

class QVMenu;

class MacroGroupMenuController
{
public:
    static MacroGroupMenuController& sharedMacroGroupMenuController();
    // Fills `menu` for the rows of `controllers` (the clicked row, or the selection it is in).
    void menuNeedsUpdateForControllers(QVMenu* menu, const ViewListControllers& controllers);
    void menuDidClose(QVMenu* menu);
    // The rows the menu was last opened for that still exist.
    ViewListControllers lastControllers() const;

private:
    std::vector<std::weak_ptr<ViewListItemProtocol>> mControllers;
};
