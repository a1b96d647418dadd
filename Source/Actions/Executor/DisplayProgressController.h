// Stand-in: the shared progress window comes with the engine windows; until then showing it
// only logs that no window is shown.
#pragma once

#include <QString>

class DisplayProgressController
{
public:
    // A negative progress is indeterminate, 0 to below 100 a bar, 100 or more closes the window.
    // False: no window is shown on this system yet.
    static bool DisplayWithTitle(const QString& title, double progress);
};
