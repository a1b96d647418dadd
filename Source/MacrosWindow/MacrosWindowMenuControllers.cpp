#include "HIFramework/QVMenu.h"
#include "MacrosWindow/MacroGroupMenuController.h"
#include "MacrosWindow/MacroMenuController.h"

namespace
{
std::vector<std::weak_ptr<ViewListItemProtocol>> Held(const ViewListControllers& controllers)
{
    return {controllers.begin(), controllers.end()};
}

ViewListControllers Alive(const std::vector<std::weak_ptr<ViewListItemProtocol>>& held)
{
    ViewListControllers alive;
    for (const auto& weak : held)
        if (auto controller = weak.lock())
            alive.push_back(std::move(controller));
    return alive;
}
} // namespace

MacroMenuController& MacroMenuController::sharedMacroMenuController()
{
    static MacroMenuController shared;
    return shared;
}

void MacroMenuController::menuNeedsUpdateForControllers(QVMenu* menu, const ViewListControllers& controllers)
{
    // The commands on macros come with the window's commands: nothing is offered yet.
    if (menu)
        menu->clear();
    mControllers = Held(controllers);
}

ViewListControllers MacroMenuController::lastControllers() const
{
    return Alive(mControllers);
}

MacroGroupMenuController& MacroGroupMenuController::sharedMacroGroupMenuController()
{
    static MacroGroupMenuController shared;
    return shared;
}

void MacroGroupMenuController::menuNeedsUpdateForControllers(QVMenu* menu,
                                                             const ViewListControllers& controllers)
{
    if (menu)
        menu->clear();
    mControllers = Held(controllers);
}

void MacroGroupMenuController::menuDidClose(QVMenu*)
{
    // Nothing to take down: the menu holds no items of its own yet.
}

ViewListControllers MacroGroupMenuController::lastControllers() const
{
    return Alive(mControllers);
}
