#include "Preferences/PreferencesClipboardsController.h"

#include "XCAF/XErrorHandler.h"

std::shared_ptr<CSClipboardDataSet> PreferencesClipboardsController::newClipboard()
{
    QVLog("always", "The Clipboards preference pane is not available on this system");
    return nullptr;
}
