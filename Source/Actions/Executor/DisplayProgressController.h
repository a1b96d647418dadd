// The progress panel as macros see it: Display Progress and the loops that show their progress
// all go through here. The panel itself is an engine window (HEngineWindows::DisplayProgress);
// one shows at a time, and it outlives the action that showed it.
#pragma once

#include <QString>

class DisplayProgressController
{
public:
    // A negative progress is indeterminate, 0 to below 100 a bar, 100 or more closes the panel;
    // a null or empty title shows "Quavrel Macro Progress". False when this system shows no
    // panel (logged once).
    static bool DisplayWithTitle(const QString& title, double progress);
};
