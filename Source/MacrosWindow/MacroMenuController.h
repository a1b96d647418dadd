// Stand-in: the contextual menu of the macro rows offers no commands until the window's macro
// commands exist. It keeps which rows it was last opened for, so that a command can act on them.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "Views/ViewList.h"

class QVMenu;

class MacroMenuController
{
public:
    static MacroMenuController& sharedMacroMenuController();
    // Fills `menu` for the rows of `controllers` (the clicked row, or the selection it is in).
    void menuNeedsUpdateForControllers(QVMenu* menu, const ViewListControllers& controllers);
    // The rows the menu was last opened for that still exist.
    ViewListControllers lastControllers() const;

private:
    std::vector<std::weak_ptr<ViewListItemProtocol>> mControllers;
};
