// What the image views that preview their image in Quick Look share: Space opens the panel
// (or closes it), an open panel follows the view that takes the focus, and leaving closes only
// a panel the view itself opened. `wasOpen` and `opened` are the view's own two flags; `show`
// hands the view's image to the panel.
#pragma once

#include "HIFramework/QuickLookController.h"

namespace QuickLookToggle
{
template <typename Show>
void TookFocus(bool& wasOpen, Show show)
{
    QuickLookController* panel = QuickLookController::controller();
    wasOpen = panel != nullptr;
    if (panel)
        show(panel);
}

inline void LostFocus(bool wasOpen, bool& opened)
{
    if (!wasOpen && opened)
        if (QuickLookController* panel = QuickLookController::controller())
            panel->closeWindow();
    opened = false;
}

template <typename Show>
void Toggle(bool& opened, Show show)
{
    if (QuickLookController* panel = QuickLookController::controller())
    {
        panel->closeWindow();
        opened = false;
        return;
    }
    QuickLookController* panel = QuickLookController::controllerCreating();
    show(panel);
    panel->show();
    opened = true;
}
} // namespace QuickLookToggle
