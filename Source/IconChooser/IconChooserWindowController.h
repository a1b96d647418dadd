// Stand-in: the icon chooser window does not exist yet; asking for it logs that it is not
// available, and no icon comes back.
#pragma once

#include "MFramework/XIcon.h"
#include "XCAF/XErrorHandler.h"

class IconChooserWindowController
{
public:
    static void showIconChooserWithIcon(const XIcon&)
    {
        QVLog("always", "The icon chooser window is not available on this system");
    }
};
